#include "Simulation/FieldSim/Client/AgentOrders.h"

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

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

    HungarianSolver solver(n, n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) solver.AddCost(i, DistanceCost(positions[i], slots[j]));
    std::vector<std::pair<i32, i32>> pairs;
    solver.Solve(pairs);

    std::vector<AgentGoal> goals;
    goals.reserve(pairs.size());
    for (const auto& [row, column] : pairs) goals.push_back({static_cast<std::size_t>(row), slots[static_cast<std::size_t>(column)]});
    return goals;
}

glm::vec2 RandomGoToGoal(int first, int second) {
    const auto wrap = [](int v) { return ((v % RANDOM_GOTO_RANGE) + RANDOM_GOTO_RANGE) % RANDOM_GOTO_RANGE; };
    return {static_cast<float>(wrap(first)), static_cast<float>(wrap(second))};
}
