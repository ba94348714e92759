#include "Engine/GuiPresses.h"

#include <imgui.h>

#include <cmath>

namespace {

// The GUI's index for an SDL button; -1 for the buttons it does not track.
int GuiButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return ImGuiMouseButton_Left;
        case SDL_BUTTON_RIGHT: return ImGuiMouseButton_Right;
        case SDL_BUTTON_MIDDLE: return ImGuiMouseButton_Middle;
        default: return -1;
    }
}

}  // namespace

void GuiPresses::Collect(const SDL_Event& event) {
    if (event.type != SDL_MOUSEBUTTONDOWN) return;
    const int button = GuiButton(event.button.button);
    if (button < 0) return;
    m_points[static_cast<size_t>(button)] = glm::vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
}

void GuiPresses::PlaceClicks(ImGuiIO& io) const {
    for (size_t button = 0; button < m_points.size(); ++button) {
        if (!m_points[button] || !io.MouseClicked[button]) continue;
        const ImVec2 press(m_points[button]->x, m_points[button]->y);
        io.MouseClickedPos[button] = press;
        // How far the pointer has gone from the click: the GUI measured it from where it put the click
        // (nothing, in the click's frame); from the press, a drag may already be past its threshold.
        if (!ImGui::IsMousePosValid(&io.MousePos)) continue;
        const ImVec2 gone(io.MousePos.x - press.x, io.MousePos.y - press.y);
        io.MouseDragMaxDistanceAbs[button] = ImVec2(std::abs(gone.x), std::abs(gone.y));
        io.MouseDragMaxDistanceSqr[button] = gone.x * gone.x + gone.y * gone.y;
    }
}
