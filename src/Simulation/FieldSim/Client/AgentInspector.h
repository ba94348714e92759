#pragma once
// The debug menu's "Agent" section: the first selected agent's components, each edited on a copy and
// written back only when the user changed it, so the inspector never overwrites what the simulation
// wrote in between.
#include <span>

#include "ECS/Entity.h"
#include "ECS/Registry.h"

inline constexpr const char* AGENT_HEADER = "Agent";

// The editors of every component the agent has, among physics, collider, health, movement, team and
// animated sprite, in that order.
void DrawAgentComponents(ecs::entity agent, ecs::registry& reg);

// The collapsing header "Agent"; when it is open and an agent is selected, the first one's position and
// then DrawAgentComponents.
void DrawAgentInspector(std::span<const ecs::entity> selected_agents, ecs::registry& reg);
