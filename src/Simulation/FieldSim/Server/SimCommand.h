#pragma once
// The orders of a battle: what the player and the division and army AIs ask for, queued by the
// SimCommandManager and carried out at the tick they are stamped with. Every kind starts with the
// commanded entity.
#include <string>
#include <variant>

#include <glm/vec2.hpp>

#include "ECS/Entity.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"

// A division re-forms on a new front.
struct SimCommandDivisionReform {
    ecs::entity id = ecs::null;
    Segment formation;
};

// A division walks to a goal, optionally toward a target division.
struct SimCommandDivisionGoto {
    ecs::entity id = ecs::null;
    glm::vec2 goal{0.0f};
    ecs::entity target = ecs::null;
};

// A division forms up facing an enemy division and attacks it.
struct SimCommandDivisionAttack {
    ecs::entity id = ecs::null;
    ecs::entity target = ecs::null;
};

// One agent walks to a goal.
struct SimCommandAgentGoTo {
    ecs::entity id = ecs::null;
    glm::vec2 goal{0.0f};
};

using SimCommand =
    std::variant<SimCommandDivisionReform, SimCommandDivisionGoto, SimCommandDivisionAttack, SimCommandAgentGoTo>;

// One queued order: the tick it runs at, its number in push order (unique within the battle), the order.
struct SimCommandEntry {
    u64 exec_tick = 0;
    u64 id = 0;
    SimCommand command;
};

// "DivisionReform", "DivisionGoto", "DivisionAttack" or "AgentGoTo".
std::string SimCommandName(const SimCommand& cmd);

// The order as text for the queue view, e.g. "{ id: 3, goal: vec2(1.500000, 2.000000)}". Entities are
// written as their full 32-bit value; a goto's target is not written.
std::string SimCommandToString(const SimCommand& cmd);

// Reform and attack orders assign their agents to slots in a computation started when the queue first
// sees them; their handlers take its result.
bool CommandUsesSlots(const SimCommand& cmd);
