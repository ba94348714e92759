#include "Engine/GuiUtils.h"

#include <imgui.h>

bool AlignedButton(const char* label, float align) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = ImGui::CalcTextSize(label).x + style.FramePadding.x * 2.0f;
    const float offset = (ImGui::GetContentRegionAvail().x - width) * align;
    if (offset > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
    return ImGui::Button(label);
}

void CenterNextWindow() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
}

glm::vec2 MouseDragTracker::Update(glm::vec2 world_position, int button) {
    if (!ImGui::GetIO().WantCaptureMouse && ImGui::IsMouseClicked(button, false)) {
        m_drag_start = world_position;
        m_dragging = true;
    }
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Middle)) {
        m_dragging = false;
        return {0.0f, 0.0f};
    }
    if (m_dragging && ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) return m_drag_start - world_position;
    return {0.0f, 0.0f};
}
