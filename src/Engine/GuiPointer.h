#pragma once
// Where the pointer is, for the GUI, from the mouse events of the game's own window. The GUI's SDL back
// end of this version takes the pointer from SDL's global mouse state, which SDL refreshes on X only when
// raw motion or a button comes in; a warped pointer (as xdotool moves it, and, we expect, some remote
// desktops) makes no raw motion, and the GUI kept the pointer where the last press had left it: a box
// held still before it moved stayed a point, the view and the minimap did not follow a drag, a card the
// pointer came onto or left was not seen so. The window's motion and button events carry the pointer's
// point however it moved. The engine collects them while it feeds the GUI its events, and puts the
// pointer there once the back end has begun the frame, before the GUI does.
#include <SDL.h>
#include <glm/vec2.hpp>

struct ImGuiIO;

class GuiPointer {
public:
    // A motion or button event of the window `window` (an SDL window id) keeps its point; the pointer
    // leaving that window forgets it. Any other event is ignored.
    void Collect(const SDL_Event& event, Uint32 window);
    // After the back end began the frame: the GUI's pointer at the last point collected, or nowhere once
    // the pointer has left the window. Before any event of the window, the back end's reading stands.
    void Place(ImGuiIO& io) const;

private:
    enum class Seen { NOTHING, AT, AWAY };
    Seen m_seen = Seen::NOTHING;
    glm::vec2 m_at{0.0f, 0.0f};  // while AT
};
