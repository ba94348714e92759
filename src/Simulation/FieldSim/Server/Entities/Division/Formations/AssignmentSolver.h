#pragma once
// Least-cost pairing of n rows with n columns for the large problems of the game: the agents of a
// division with the slots of its new formation, and the agents of an agent-mode order with theirs.
// A thousand soldiers must be placed well inside an order's delay, which a cubic method with zero
// starting prices does not manage.
//
// The method: cheap starting prices (each column priced at its cheapest row, one pass that settles
// the rows that only one column suits, and two rounds of auction-like bidding), then one shortest
// augmenting path per row still free. Integer costs and prices throughout, so the total is exactly
// the least one, the same as the Hungarian solver's; where several assignments share that total, the
// one chosen may differ from the Hungarian solver's.
//
// Pure: works only on its arguments, so several solves run at once on worker tasks.
#include <cstddef>
#include <span>
#include <vector>

#include "Engine/Types.h"

// `costs` holds the n × n costs row by row (costs[r * n + c]). Fills `row_of_column` (resized to n)
// with the row given each column and returns the least total cost. Costs should stay well inside
// ±2^62 / n so that prices cannot overflow; DistanceCost keeps to that. Aborts when `costs` does not
// hold n × n entries.
i64 SolveAssignment(std::span<const i64> costs, std::size_t n, std::vector<i32>& row_of_column);
