/*
 * ImGui inspector editors for the agent components. Each one opens a tree node and drags the
 * fields in place. It ORs every widget's changed flag into its result, so a single edit in a frame
 * makes it true.
 */
#include <imgui.h>

#include <glm/gtc/type_ptr.hpp>

#include "Engine/GuiUtils.h"
#include "Simulation/FieldSim/Server/Components.h"

bool EditCircleCollider(component::circle_collider& collider)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("Circle collider", ImGuiTreeNodeFlags_DefaultOpen)) {
        changed |= DragFinite("radius", &collider.radius, 1, 0.01f, 0.0f, 10.0f);
        ImGui::TreePop();
    }
    return changed;
}

bool EditHealth(component::Health& health)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("struct Health", ImGuiTreeNodeFlags_DefaultOpen)) {
        // In ImGui, a minimum and maximum that are both 0 leave the drag unclamped, so hp can be
        // dragged below zero.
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
        changed |= DragFinite("m_max_speed", &movement.m_max_speed, 1, 0.01f, 0.0f, 10.0f);
        changed |= DragFinite("m_slowing_distance", &movement.m_slowing_distance, 1, 0.01f, 0.0f, 10.0f);
        changed |= DragFinite("m_multiplier", &movement.m_multiplier, 1, 0.01f, 0.0f, 10.0f);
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
        // The glm vectors are edited through glm::value_ptr as two consecutive floats.
        changed |= DragFinite("velocity", glm::value_ptr(body.velocity), 2, 0.01f, 0.0f, 0.0f);
        changed |= DragFinite("acceleration", glm::value_ptr(body.acceleration), 2, 0.01f, 0.0f, 0.0f);
        changed |= DragFinite("force", glm::value_ptr(body.force), 2, 1.0f, 0.0f, 0.0f);
        changed |= DragFinite("mass", &body.mass, 1, 1.0f, 1.0f, 1000000.0f);
        ImGui::TreePop();
    }
    return changed;
}

bool EditPosition(component::position& pos)
{
    bool changed = false;
    if (ImGui::TreeNodeEx("struct position", ImGuiTreeNodeFlags_DefaultOpen)) {
        // position holds three separate floats, so they are copied into an array for the widget.
        // They are written back only when the drag reports a change.
        float xyz[3] = {pos.x, pos.y, pos.z};
        if (DragFinite("position", xyz, 3, 0.01f, 0.0f, 0.0f)) {
            pos = {xyz[0], xyz[1], xyz[2]};
            changed = true;
        }
        ImGui::TreePop();
    }
    return changed;
}
