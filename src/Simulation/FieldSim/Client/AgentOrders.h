#pragma once
// Orders for single agents (agent mode and the debug menu's "Random GoTo"). Matching agents to slots
// builds an n × n cost matrix and solves it on the main thread, so an order for more than
// AGENT_ORDER_CAP agents is refused with a log line instead of freezing the frame.
#include <glm/vec2.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "Engine/Segment.h"

inline constexpr std::size_t AGENT_ORDER_CAP = 1000;
inline constexpr const char* LOG_AGENT_ORDER_REFUSED = "CLIENT WARN: Order refused: %zu agents selected, at most %zu can be ordered at once\n";
inline constexpr float AGENT_ORDER_SEPARATION = 1.0f;
inline constexpr const char* RANDOM_GOTO_BUTTON = "Random GoTo";
inline constexpr int RANDOM_GOTO_RANGE = 1000;

// True when `selected` agents may be ordered at once; otherwise logs LOG_AGENT_ORDER_REFUSED.
bool AgentOrderAllowed(std::size_t selected);

// One agent's goal: its index in the positions given, and the point it goes to.
struct AgentGoal {
    std::size_t agent;
    glm::vec2 goal;
};

// A formation with separation 1 on the drawn front for every agent, and each agent matched to one of its
// slots at the least total squared distance; in the solver's column (slot) order. None (and a log line)
// when the order is refused.
std::optional<std::vector<AgentGoal>> PlanAgentOrder(const Segment& front, std::span<const glm::vec2> positions);

// "Random GoTo": a goal from two draws of the rand() stand-in, first for x, second for y, each modulo
// 1000.
glm::vec2 RandomGoToGoal(int first, int second);
