#pragma once
// Least-cost pairing of n rows with n columns by the Hungarian method: rows inserted one by one, each
// along a shortest augmenting path from zero starting potentials, cubic in n. It pairs divisions with
// places on a front, where its tie rule decides the order of divisions that stand together (an army
// before deployment puts its divisions along the front in army order). Large problems (agents with
// formation slots) use SolveAssignment (AssignmentSolver.h), which reaches the same least total much
// faster; this solver stays its reference. Costs are signed 64-bit so that sums and potentials stay
// exact.
//
// Usage: construct with (n, n), append the n costs of every row in column order with AddCost, Solve.
// A solver holds only its cost matrix; Solve keeps its working state on the call's own stack and heap,
// so separate solvers run concurrently on worker tasks, and one solver may be solved from several
// threads at once.
#include <utility>
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"

class HungarianSolver {
public:
    // Square problems only: n must equal m (checked, aborts otherwise).
    HungarianSolver(u64 n, u64 m);

    // Appends the next cost of row `row` (numbered from 0); each row takes exactly n costs, in column order.
    void AddCost(u64 row, i64 cost);

    // Fills `out` (cleared first) with one (row, column) pair per column, in column order, both numbered
    // from 0, and returns the least total cost. Among equally cheap choices the lower column wins.
    // Every row must hold its n costs (checked). Costs should stay well inside ±2^62 / n so that
    // potentials cannot overflow; DistanceCost keeps to that.
    i64 Solve(std::vector<std::pair<i32, i32>>& out) const;

    u64 GetSize() const { return m_costs.size() - 1; }

private:
    // Row 0 and the first entry of every row are unused placeholders, so real rows and columns count
    // from 1 as the algorithm does.
    std::vector<std::vector<i64>> m_costs;
};
