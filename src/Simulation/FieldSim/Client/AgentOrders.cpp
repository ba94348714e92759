/*
 * Plans goals for agents ordered one by one. The count is checked against the cap, a formation
 * with one slot per agent is laid on the front, and an assignment solver matches agents to slots.
 * Random goals are folded into 0 to RANDOM_GOTO_RANGE - 1.
 */
#include "Simulation/FieldSim/Client/AgentOrders.h"

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"

bool AgentOrderAllowed(std::size_t selected) {
    if (selected <= AGENT_ORDER_CAP) return true;
    Log(LOG_AGENT_ORDER_REFUSED, selected, AGENT_ORDER_CAP);
    return false;
}

std::optional<std::vector<AgentGoal>> PlanAgentOrder(const Segment& front, std::span<const glm::vec2> positions) {
    if (!AgentOrderAllowed(positions.size())) return std::nullopt;
    const std::size_t n = positions.size();
    const Formation formation(front, static_cast<i32>(n), AGENT_ORDER_SEPARATION);
    const std::vector<glm::vec2> slots = formation.GetSlotPositions();

    std::vector<i32> agent_of_slot;
    // agent_of_slot[s] receives the index into positions of the agent given slot s; StartPrices,
    // built from the same positions and slots, is passed to the solver alongside the cost matrix.
    SolveAssignment(DistanceCostMatrix(positions, slots), n, agent_of_slot, StartPrices(positions, slots));

    std::vector<AgentGoal> goals;
    goals.reserve(n);
    for (std::size_t s = 0; s < n; ++s) goals.push_back({static_cast<std::size_t>(agent_of_slot[s]), slots[s]});
    return goals;
}

glm::vec2 RandomGoToGoal(int first, int second) {
    // Adding the range after the first modulo wraps negative values too: -3 gives (-3 + 1000) %
    // 1000 = 997, and 1003 gives 3.
    const auto wrap = [](int v) { return ((v % RANDOM_GOTO_RANGE) + RANDOM_GOTO_RANGE) % RANDOM_GOTO_RANGE; };
    return {static_cast<float>(wrap(first)), static_cast<float>(wrap(second))};
}
