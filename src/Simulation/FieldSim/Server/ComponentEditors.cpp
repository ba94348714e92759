#include <imgui.h>

#include "Simulation/FieldSim/Server/Components.h"

bool EditCircleCollider(component::circle_collider& collider)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("Circle collider", ImGuiTreeNodeFlags_DefaultOpen)) {
        changed |= ImGui::DragFloat("radius", &collider.radius, 0.01f, 0.0f, 10.0f, "%.3f");
        ImGui::TreePop();
    }
    return changed;
}

bool EditHealth(component::Health& health)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("struct Health", ImGuiTreeNodeFlags_DefaultOpen)) {
        changed |= ImGui::DragInt("hp", &health.hp, 1.0f, 0, 0, "%d");
        ImGui::ProgressBar(static_cast<float>(health.hp) / 25.0f, ImVec2(-1.0f, 0.0f));
        ImGui::TreePop();
    }
    return changed;
}

bool EditMovement(component::Movement& movement)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("Movement", ImGuiTreeNodeFlags_DefaultOpen)) {
        changed |= ImGui::DragFloat("m_max_speed", &movement.m_max_speed, 0.01f, 0.0f, 10.0f, "%.3f");
        changed |= ImGui::DragFloat("m_slowing_distance", &movement.m_slowing_distance, 0.01f, 0.0f, 10.0f, "%.3f");
        changed |= ImGui::DragFloat("m_multiplier", &movement.m_multiplier, 0.01f, 0.0f, 10.0f, "%.3f");
        ImGui::TreePop();
    }
    return changed;
}

bool EditTeam(component::Team&)
{
    return false;
}
