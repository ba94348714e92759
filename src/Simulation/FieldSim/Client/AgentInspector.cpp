/*
 * Draws ImGui editors for one agent's components. Each component the agent has is copied, its
 * editor changes the copy, and the copy is stored back only when the editor reports a change.
 * Components the agent lacks are skipped.
 */
#include "Simulation/FieldSim/Client/AgentInspector.h"

#include <imgui.h>

#include "Renderer/AnimatedSprite.h"
#include "Simulation/FieldSim/Server/Components.h"

namespace {

// `edit` returns true when the user changed something; an unchanged copy is dropped and the stored
// component is never written.
template <class Component, class Editor>
void EditCopy(ecs::entity agent, ecs::registry& reg, Editor&& edit) {
    Component* stored = reg.try_get<Component>(agent);
    if (stored == nullptr) return;
    Component copy = *stored;
    if (edit(copy)) *stored = copy;
}

}  // namespace

void DrawAgentComponents(ecs::entity agent, ecs::registry& reg) {
    EditCopy<component::physics>(agent, reg, [](component::physics& c) { return EditPhysics(c); });
    EditCopy<component::circle_collider>(agent, reg, [](component::circle_collider& c) { return EditCircleCollider(c); });
    EditCopy<component::Health>(agent, reg, [](component::Health& c) { return EditHealth(c); });
    EditCopy<component::Movement>(agent, reg, [](component::Movement& c) { return EditMovement(c); });
    EditCopy<component::Team>(agent, reg, [](component::Team& c) { return EditTeam(c); });
    EditCopy<AnimatedSprite>(agent, reg, [](AnimatedSprite& c) { return c.DrawImGui(); });
}

void DrawAgentInspector(std::span<const ecs::entity> selected_agents, ecs::registry& reg) {
    if (!ImGui::CollapsingHeader(AGENT_HEADER) || selected_agents.empty()) return;
    const ecs::entity agent = selected_agents.front();
    // Position is edited here, before DrawAgentComponents, so it is not among that function's
    // editors.
    EditCopy<component::position>(agent, reg, [](component::position& c) { return EditPosition(c); });
    DrawAgentComponents(agent, reg);
}
