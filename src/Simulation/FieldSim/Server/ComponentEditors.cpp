#include <imgui.h>

#include <glm/gtc/type_ptr.hpp>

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

bool EditPhysics(component::physics& body)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("struct physics", ImGuiTreeNodeFlags_DefaultOpen)) {
        changed |= ImGui::DragFloat2("velocity", glm::value_ptr(body.velocity), 0.01f, 0.0f, 0.0f, "%.3f");
        changed |= ImGui::DragFloat2("acceleration", glm::value_ptr(body.acceleration), 0.01f, 0.0f, 0.0f, "%.3f");
        changed |= ImGui::DragFloat2("force", glm::value_ptr(body.force), 1.0f, 0.0f, 0.0f, "%.3f");
        changed |= ImGui::DragFloat("mass", &body.mass, 1.0f, 1.0f, 1000000.0f, "%.3f");
        ImGui::TreePop();
    }
    return changed;
}

bool EditPosition(component::position& pos)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("struct position", ImGuiTreeNodeFlags_DefaultOpen)) {
        float xyz[3] = {pos.x, pos.y, pos.z};
        if (ImGui::DragFloat3("position", xyz, 0.01f, 0.0f, 0.0f, "%.3f")) {
            pos = {xyz[0], xyz[1], xyz[2]};
            changed = true;
        }
        ImGui::TreePop();
    }
    return changed;
}
