/*
 * A click is driven as a state machine stepped once per frame: move the real pointer to the next
 * candidate, wait a frame, compare the GUI's hovered id with the item, then push a left press and
 * finish after a wait. A miss falls back to the next candidate, and running out of candidates
 * marks failure.
 */
#include "GuiClick.h"

#include <imgui_internal.h>

GuiClick::GuiClick(SDL_Window* window, ImGuiID item, std::vector<ImVec2> candidates, std::string what)
    : m_window(window), m_item(item), m_candidates(std::move(candidates)), m_what(std::move(what)) {}

bool GuiClick::Step() {
    // Done is checked first, so a finished click keeps returning true.
    if (m_state == State::DONE) return true;
    if (m_failed) return false;
    if (m_wait > 0) {
        --m_wait;
        return false;
    }
    switch (m_state) {
        case State::MOVE:
            // Once every candidate has missed, Step returns false from then on; callers must read
            // Failed().
            if (m_next >= m_candidates.size()) {
                m_failed = true;
                return false;
            }
            SDL_RaiseWindow(m_window);
            SDL_WarpMouseInWindow(m_window, static_cast<int>(m_candidates[m_next].x),
                                  static_cast<int>(m_candidates[m_next].y));
            ++m_next;
            // The GUI reads the pointer at the start of the next frame.
            m_wait = 1;
            m_state = State::CHECK;
            return false;
        case State::CHECK:
            // A miss goes back to MOVE, which tries the next candidate.
            m_state = GImGui->HoveredId == m_item ? State::PRESS : State::MOVE;
            return false;
        case State::PRESS: {
            SDL_Event down{};
            down.type = SDL_MOUSEBUTTONDOWN;
            down.button.windowID = SDL_GetWindowID(m_window);
            down.button.button = SDL_BUTTON_LEFT;
            down.button.state = SDL_PRESSED;
            down.button.clicks = 1;
            SDL_PushEvent(&down);
            // Held for one GUI frame (the back end turns the event into a press), released in the next.
            m_wait = 3;
            m_state = State::RELEASE;
            return false;
        }
        case State::RELEASE:
            m_state = State::DONE;
            return true;
        case State::DONE:
            return true;
    }
    return false;
}

ImGuiID WindowItemId(const char* window, const char* label) {
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    // Returns 0 when the window is not found.
    return w ? ImHashStr(label, 0, w->ID) : 0;
}

ImGuiID WindowItemId(const char* window, const char* scope, const char* label) {
    ImGuiWindow* w = ImGui::FindWindowByName(window);
    // The scope is hashed under the window's id, then the label under that scope.
    return w ? ImHashStr(label, 0, ImHashStr(scope, 0, w->ID)) : 0;
}
