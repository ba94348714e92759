#pragma once
// Starting prices for SolveAssignment on DistanceCostMatrix(from, to): walkers onto as many places,
// priced by squared distance. A crowd walking onto a formation moves, in the main, by one straight
// map: it shifts, turns, squeezes into a line or spreads into a block. The map between two clouds of
// points with the same means and spreads is such a map, and its dual potential prices every place so
// that each walker's cheapest place in reduced cost is near where the map sends it. What the map
// misses (the clumps of a scattered crowd, a crowd in two parts) is left to the bidding.
#include <glm/vec2.hpp>

#include <span>
#include <vector>

#include "Engine/Types.h"

// One price per place of `to`, in the units of DistanceCost, or nothing (no warm start) when the
// counts differ, there are fewer than two, or a position is not a finite number.
std::vector<i64> StartPrices(std::span<const glm::vec2> from, std::span<const glm::vec2> to);
