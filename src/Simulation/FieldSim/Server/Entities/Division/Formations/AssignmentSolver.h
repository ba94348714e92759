#pragma once
// Least-cost pairing of n rows with n columns for the large problems of the game: the agents of a
// division with the slots of its new formation, and the agents of an agent-mode order with theirs.
// A division at its size cap must be placed well inside an order's delay on one core, which a cubic
// method with zero starting prices does not manage.
//
// The method: an auction in rounds of shrinking bid steps (ε-scaling) on the costs times n + 1, so
// that the last round, with a step of 1, ends on an assignment whose total is exactly the least one,
// the same as the Hungarian solver's; where several assignments share that total, the one chosen may
// differ from the Hungarian solver's. Costs too widely spread to be multiplied so are bid on as they
// are and finished by shortest augmenting paths, exact as well. Where many rows want the same columns
// about equally (soldiers on one spot, a rank folding into a file) bidding wears on in tiny steps: a
// solve whose bidding runs past a few matrices' worth of work gives it up and places every row by
// shortest augmenting paths, from the prices bid so far set on the rows' least costs.
//
// The bidding starts from column prices: given ones (a warm start, e.g. StartPrices for walkers onto
// slots) or each column's cheapest cost. Prices only decide how soon the solve ends, never its total;
// good ones leave only a little bidding to do.
//
// Pure: works only on its arguments, so several solves run at once on worker tasks.
#include <cstddef>
#include <span>
#include <vector>

#include "Engine/Types.h"

// What a solve did, in a measure that does not depend on the machine or its load: the reduced costs
// (a cost against its column's price) it computed, in every phase. Benchmarks report it beside their
// times, and a test can hold a problem to a time budget through it without timing anything.
struct AssignmentWork {
    u64 reduced_costs = 0;
};

// `costs` holds the n × n costs row by row (costs[r * n + c]). Fills `row_of_column` (resized to n)
// with the row given each column and returns the least total cost. `start_prices`, when not empty,
// holds one price per column in cost units: row r sees column c at costs[r * n + c] − start_prices[c];
// any values give the same total. Costs should stay well inside ±2^62 / n so that sums cannot
// overflow; DistanceCost keeps to that. `work`, when given, receives what the solve did. Aborts when
// `costs` does not hold n × n entries or `start_prices` neither 0 nor n entries.
i64 SolveAssignment(std::span<const i64> costs, std::size_t n, std::vector<i32>& row_of_column,
                    std::span<const i64> start_prices = {}, AssignmentWork* work = nullptr);
