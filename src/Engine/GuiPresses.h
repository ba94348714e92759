#pragma once
// Where the mouse buttons went down, for the GUI. The GUI library of this version reads the pointer once
// per frame, from where it is at that moment, and reports a click there: at a low frame rate a press is
// reported where the pointer had got to by the next frame, far from where the player pressed. The press
// events carry their own point. The engine collects them while it feeds the GUI its events, and once the
// GUI has begun the frame, every click it reports is put back where its press was
// (ImGuiIO::MouseClickedPos, which the GUI's own drag distances are measured from, too).
#include <SDL.h>
#include <glm/vec2.hpp>

#include <array>
#include <optional>

struct ImGuiIO;

class GuiPresses {
public:
    // Before the events of a frame are fed.
    void Clear() { m_points = {}; }
    // A press of the left, right or middle button keeps its point (the last press of each button counts);
    // any other event is ignored.
    void Collect(const SDL_Event& event);
    // After the GUI began the frame: each button it reports clicked, with a press collected, clicked
    // where that press was, and dragged as far as the pointer is from there.
    void PlaceClicks(ImGuiIO& io) const;

private:
    std::array<std::optional<glm::vec2>, 3> m_points;  // by the GUI's button index: left, right, middle
};
