#pragma once
// Clicks a GUI item the way a player does: the real pointer is moved over the window (the X server
// sends the motion), and a button press goes through SDL's event queue to the activity, which hands it
// to the GUI. The item is found by its GUI id: candidate points are tried until the GUI reports the
// item under the pointer, so the harness does not depend on exact layout arithmetic.
#include <SDL.h>
#include <imgui.h>

#include <string>
#include <vector>

class GuiClick {
public:
    GuiClick() = default;
    GuiClick(SDL_Window* window, ImGuiID item, std::vector<ImVec2> candidates, std::string what);

    // Once per frame from the frame hook. Returns true once the click has been delivered.
    bool Step();
    bool Failed() const { return m_failed; }
    const std::string& What() const { return m_what; }

private:
    enum class State { MOVE, CHECK, PRESS, RELEASE, DONE };

    SDL_Window* m_window = nullptr;
    ImGuiID m_item = 0;
    std::vector<ImVec2> m_candidates;
    std::string m_what;
    size_t m_next = 0;
    int m_wait = 0;
    State m_state = State::MOVE;
    bool m_failed = false;
};

// The GUI id of `label` directly inside the top-level window `window` (no ID pushed in between), and of
// a label inside a pushed ID scope of that window.
ImGuiID WindowItemId(const char* window, const char* label);
ImGuiID WindowItemId(const char* window, const char* scope, const char* label);
