/*
 * Tracks the pointer from the game window's own mouse events. Collect runs over the frame's events
 * first; Place then writes io.MousePos from what it saw.
 */
#include "Engine/GuiPointer.h"

#include <imgui.h>

#include <cfloat>

void GuiPointer::Collect(const SDL_Event& event, Uint32 window) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.windowID != window) return;
            m_seen = Seen::AT;
            m_at = {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID != window) return;
            m_seen = Seen::AT;
            m_at = {static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
            return;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == window && event.window.event == SDL_WINDOWEVENT_LEAVE) m_seen = Seen::AWAY;
            return;
        default:
            return;
    }
}

void GuiPointer::Place(ImGuiIO& io) const {
    switch (m_seen) {
        case Seen::NOTHING: return;
        case Seen::AT: io.MousePos = ImVec2(m_at.x, m_at.y); return;
        // -FLT_MAX on both axes is the GUI's mark for no pointer, so nothing counts as hovered.
        case Seen::AWAY: io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX); return;
    }
}
