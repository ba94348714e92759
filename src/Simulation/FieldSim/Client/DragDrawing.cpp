/*
 * Draws the selection box and the facing marker onto the given draw list. The box is normalised so
 * that a drag in any direction gives a proper rectangle, and the marker's world corners are mapped
 * to the screen through the camera.
 */
#include "Simulation/FieldSim/Client/DragDrawing.h"

#include <imgui.h>

#include <algorithm>

#include "Engine/Camera.h"

void DrawSelectionBox(ImDrawList* draw, const ScreenBox& box) {
    const ImVec2 min(std::min(box.start.x, box.end.x), std::min(box.start.y, box.end.y));
    const ImVec2 max(std::max(box.start.x, box.end.x), std::max(box.start.y, box.end.y));
    draw->AddRectFilled(min, max, ImGui::GetColorU32(SELECTION_BOX_FILL));
    draw->AddRect(min, max, ImGui::GetColorU32(SELECTION_BOX_OUTLINE), 0.0f, 0, 1.0f);
}

void DrawFacingMarker(ImDrawList* draw, const Camera& camera, const std::array<glm::vec2, 3>& marker) {
    const glm::vec2 p0 = camera.WorldToScreen(marker[0]);
    const glm::vec2 p1 = camera.WorldToScreen(marker[1]);
    const glm::vec2 p2 = camera.WorldToScreen(marker[2]);
    draw->AddTriangleFilled(ImVec2(p0.x, p0.y), ImVec2(p1.x, p1.y), ImVec2(p2.x, p2.y), IM_COL32_WHITE);
}
