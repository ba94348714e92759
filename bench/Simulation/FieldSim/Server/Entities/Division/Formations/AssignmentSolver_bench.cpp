// Slot assignment: the game's solver (SolveAssignment) beside the Hungarian solver it replaced for
// large problems and dlib's max_cost_assignment (fed the negated costs), on the same cost matrices in
// the same run. Arguments: /<n>/<shape>, with the shapes of problem a division order makes:
//   0  a division scattered over the field walking onto a slot grid (soldiers after a fight);
//   1  a formation marching onto a distant front turned by a right angle (a re-form or an attack).
// Each iteration solves the prepared matrix (dlib's copy of it included for dlib, since it needs its
// own matrix type); the game's solver gets the warm start the game gives it (StartPrices), and its
// rows count its work per cell of the matrix (reduced costs computed / n²).
#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"

#include <benchmark/benchmark.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <random>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"

namespace {

std::vector<glm::vec2> ShapeGrid(int n, int cols, glm::vec2 origin, bool turned) {
    std::vector<glm::vec2> points;
    for (int k = 0; k < n; ++k) {
        const glm::vec2 p{0.5f + float(k % cols), 0.5f + float(k / cols)};
        points.push_back(origin + (turned ? glm::vec2(-p.y, p.x) : p));
    }
    return points;
}

struct Shape {
    std::vector<glm::vec2> agents;
    std::vector<glm::vec2> slots;
};

Shape MakeShape(int n, int shape) {
    std::mt19937 rng(2024);
    std::vector<glm::vec2> agents;
    std::vector<glm::vec2> slots;
    if (shape == 0) {
        std::uniform_real_distribution<float> scatter(0.0f, 120.0f);
        for (int k = 0; k < n; ++k) agents.push_back({scatter(rng), scatter(rng)});
        slots = ShapeGrid(n, n < 10 ? n : n / 10, {200, 40}, false);
    } else {
        std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
        agents = ShapeGrid(n, 40, {0, 0}, false);
        for (glm::vec2& a : agents) a += glm::vec2(jitter(rng), jitter(rng));
        slots = ShapeGrid(n, 25, {260, 150}, true);
    }
    return {agents, slots};
}

std::vector<i64> ShapeCosts(int n, int shape) {
    const Shape s = MakeShape(n, shape);
    return DistanceCostMatrix(s.agents, s.slots);
}

void BM_AssignmentSolver(benchmark::State& state) {
    const int n = int(state.range(0));
    const Shape shape = MakeShape(n, int(state.range(1)));
    const std::vector<i64> costs = DistanceCostMatrix(shape.agents, shape.slots);
    std::vector<i32> rows;
    AssignmentWork work;
    for (auto _ : state) {
        const std::vector<i64> prices = StartPrices(shape.agents, shape.slots);
        benchmark::DoNotOptimize(SolveAssignment(costs, std::size_t(n), rows, prices, &work));
    }
    state.counters["work_per_n2"] = static_cast<double>(work.reduced_costs) / n / n;
}

void BM_Hungarian(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<i64> costs = ShapeCosts(n, int(state.range(1)));
    std::vector<std::pair<i32, i32>> pairs;
    for (auto _ : state) {
        HungarianSolver solver(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) solver.AddCost(r, costs[std::size_t(r) * n + c]);
        benchmark::DoNotOptimize(solver.Solve(pairs));
    }
}

void BM_DlibAssignment(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<i64> costs = ShapeCosts(n, int(state.range(1)));
    for (auto _ : state) {
        dlib::matrix<long> negated(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) negated(r, c) = -costs[std::size_t(r) * n + c];
        const std::vector<long> assignment = dlib::max_cost_assignment(negated);
        benchmark::DoNotOptimize(assignment.data());
    }
}

void SolverSizes(benchmark::internal::Benchmark* b) {
    for (int shape : {0, 1})
        for (int n : {100, 300, 500, 1000}) b->Args({n, shape});
}

}  // namespace

BENCHMARK(BM_AssignmentSolver)->Apply(SolverSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hungarian)->Apply(SolverSizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DlibAssignment)->Apply(SolverSizes)->Unit(benchmark::kMillisecond);
