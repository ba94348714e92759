#pragma once
// What it costs to put something standing at one point onto another: the squared distance in float,
// times 1000, truncated toward zero. Every slot assignment (agents to formation slots, divisions to
// places on a front) prices its pairs this way.
#include <glm/vec2.hpp>

#include <span>
#include <vector>

#include "Engine/Types.h"

// A distance that is not a finite number, or one too large to sum safely, costs MAX_DISTANCE_COST, so
// a broken position sorts last instead of wrecking the solve.
inline constexpr i64 MAX_DISTANCE_COST = i64{1} << 40;
i64 DistanceCost(glm::vec2 from, glm::vec2 to);

// The n × n costs, row by row, of putting each of `from` (rows) onto each of `to` (columns), with
// n = the larger count: the rows or columns beyond the shorter list cost 0, so a solve of the square
// matrix gives the best pairing of the real ones.
std::vector<i64> DistanceCostMatrix(std::span<const glm::vec2> from, std::span<const glm::vec2> to);
