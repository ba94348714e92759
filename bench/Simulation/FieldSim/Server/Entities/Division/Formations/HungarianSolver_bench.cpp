// Slot assignment against dlib's max_cost_assignment (fed the negated costs) on the shape of problem a
// reform order makes: a division scattered over the field walking onto a slot grid.
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

#include <benchmark/benchmark.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <random>
#include <vector>

namespace {

// Agents are scattered over 120 × 120 with a fixed seed. The slots form a grid cols wide starting
// at (200.5, 40.5). For example, n = 300 gives 30 columns by 10 rows, and n below 10 gives a
// single row.
std::vector<std::vector<i64>> FormationCosts(int n) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> scatter(0.0f, 120.0f);
    const int cols = n < 10 ? n : n / 10;
    // Row r holds agent r's cost to each slot c.
    std::vector<std::vector<i64>> costs(n, std::vector<i64>(n));
    std::vector<glm::vec2> agents(n);
    for (auto& a : agents) a = {scatter(rng), scatter(rng)};
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            costs[r][c] = DistanceCost(agents[r], {200.5f + float(c % cols), 40.5f + float(c / cols)});
    return costs;
}

void BM_Hungarian(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto costs = FormationCosts(n);
    std::vector<std::pair<i32, i32>> pairs;
    for (auto _ : state) {
        // The solver is rebuilt and refilled every iteration, so feeding it the costs is part of
        // the timing.
        HungarianSolver solver(n, n);
        for (int r = 0; r < n; ++r)
            for (i64 c : costs[r]) solver.AddCost(r, c);
        benchmark::DoNotOptimize(solver.Solve(pairs));
    }
    state.SetComplexityN(n);
}

void BM_DlibAssignment(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto costs = FormationCosts(n);
    for (auto _ : state) {
        // dlib maximises, so the costs are negated. The copy into dlib's matrix type is timed as
        // well.
        dlib::matrix<long> negated(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) negated(r, c) = -costs[r][c];
        const std::vector<long> assignment = dlib::max_cost_assignment(negated);
        benchmark::DoNotOptimize(assignment.data());
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_Hungarian)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DlibAssignment)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMillisecond);
