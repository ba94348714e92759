// The slot computation of a re-form or attack order (Division::ComputeReformSlots: the new
// formation's slots, the cost matrix and its solve), which runs off the main thread during the
// order's 15-tick delay (500 ms); on one core the order's tick waits for it, so a division must be
// placed well inside that delay.
//
// BM_ReformSlots/<n>: n soldiers standing in formation (40 abreast, a little out of line) re-forming
// onto a front 300 units away, turned by a right angle.
//
// BM_ReformLayouts/<layout>/<n>: the plan for each kind of re-form a division makes (ReformLayouts.h),
// beside the Hungarian solver (BM_ReformLayoutsHungarian) and dlib's max_cost_assignment
// (BM_ReformLayoutsDlib, fed the negated costs) solving the same costs; the reference rows include
// building their matrix from the snapshot, as the plan does. The plan's rows also count its work
// (costs built and reduced costs computed, AssignmentWork), in millions: a figure that load does not
// change. The reference rows are registered for the first five layouts only: on the others the
// Hungarian solver takes seconds at the cap.
// Sections: layouts · the plan and its references · registration
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

#include <benchmark/benchmark.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"
#include "Simulation/FieldSim/Server/Entities/Division/ReformLayouts.h"

namespace {

// --- Layouts --------------------------------------------------------------------------------------

struct Layout {
    const char* name;
    DivisionSnapshot snapshot;
    Segment front;
};

// The layout's soldiers as a division's snapshot; its formation only lends the new one its size and
// spacing.
Layout MakeLayout(int kind, int soldiers) {
    ReformLayout layout = std::move(ReformLayouts(soldiers)[static_cast<std::size_t>(kind)]);
    DivisionSnapshot snapshot;
    snapshot.m_formation = Formation({{0, 0}, {40, 0}}, soldiers, 1.0f);
    for (std::size_t k = 0; k < layout.positions.size(); ++k) {
        snapshot.m_agents.push_back(ecs::make_entity(static_cast<u32>(k), 0));
    }
    snapshot.m_positions = std::move(layout.positions);
    return {layout.name, std::move(snapshot), layout.front};
}
const int LAYOUTS = static_cast<int>(ReformLayouts(1).size());
constexpr int LAYOUTS_WITH_REFERENCES = 5;

std::vector<glm::vec2> PlanSlots(const Layout& layout) {
    Formation formation = layout.snapshot.m_formation;
    formation.FitToSegment(layout.front);
    return formation.GetSlotPositions();
}

// The cost matrix the plan solves: the snapshot's agents onto the slots of its formation fitted to
// the front.
std::vector<i64> PlanCosts(const Layout& layout) { return DistanceCostMatrix(layout.snapshot.m_positions, PlanSlots(layout)); }

// The plan's work in millions: the costs it builds and the reduced costs its solve computes.
double PlanWork(const Layout& layout) {
    const std::vector<glm::vec2> slots = PlanSlots(layout);
    AssignmentWork work;
    std::vector<i32> rows;
    SolveAssignment(DistanceCostMatrix(layout.snapshot.m_positions, slots), slots.size(), rows,
                    StartPrices(layout.snapshot.m_positions, slots), &work);
    return (static_cast<double>(slots.size()) * static_cast<double>(slots.size()) + static_cast<double>(work.reduced_costs)) / 1e6;
}

// --- The plan and its references ------------------------------------------------------------------

void BM_ReformSlots(benchmark::State& state) {
    const Layout layout = MakeLayout(3, int(state.range(0)));
    for (auto _ : state) {
        const AgentSlots slots = Division::ComputeReformSlots(layout.snapshot, layout.front);
        benchmark::DoNotOptimize(slots.data());
    }
}

void ReformPlan(benchmark::State& state, int kind, int soldiers) {
    const Layout layout = MakeLayout(kind, soldiers);
    for (auto _ : state) {
        const AgentSlots slots = Division::ComputeReformSlots(layout.snapshot, layout.front);
        benchmark::DoNotOptimize(slots.data());
    }
    state.counters["work_M"] = PlanWork(layout);
}

void ReformHungarian(benchmark::State& state, int kind, int soldiers) {
    const Layout layout = MakeLayout(kind, soldiers);
    const auto n = static_cast<std::size_t>(soldiers);
    std::vector<std::pair<i32, i32>> pairs;
    for (auto _ : state) {
        const std::vector<i64> costs = PlanCosts(layout);
        HungarianSolver solver(n, n);
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t c = 0; c < n; ++c) solver.AddCost(r, costs[r * n + c]);
        benchmark::DoNotOptimize(solver.Solve(pairs));
    }
}

void ReformDlib(benchmark::State& state, int kind, int soldiers) {
    const Layout layout = MakeLayout(kind, soldiers);
    const auto n = static_cast<long>(soldiers);
    for (auto _ : state) {
        const std::vector<i64> costs = PlanCosts(layout);
        dlib::matrix<long> negated(n, n);
        for (long r = 0; r < n; ++r)
            for (long c = 0; c < n; ++c) negated(r, c) = -costs[static_cast<std::size_t>(r * n + c)];
        const std::vector<long> assignment = dlib::max_cost_assignment(negated);
        benchmark::DoNotOptimize(assignment.data());
    }
}

// --- Registration ---------------------------------------------------------------------------------

// Rows named by layout rather than by number, each solver's rows of one layout and size side by side.
const bool REGISTERED = [] {
    for (int kind = 0; kind < LAYOUTS; ++kind) {
        for (const int n : {500, 1000, 1500}) {
            const std::string row = std::string(MakeLayout(kind, 1).name) + "/" + std::to_string(n);
            benchmark::RegisterBenchmark(("BM_ReformLayouts/" + row).c_str(), ReformPlan, kind, n)
                ->Unit(benchmark::kMillisecond);
            if (kind >= LAYOUTS_WITH_REFERENCES) continue;
            benchmark::RegisterBenchmark(("BM_ReformLayoutsHungarian/" + row).c_str(), ReformHungarian, kind, n)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_ReformLayoutsDlib/" + row).c_str(), ReformDlib, kind, n)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace

BENCHMARK(BM_ReformSlots)->Arg(250)->Arg(500)->Arg(1000)->Arg(1500)->Arg(2000)->Arg(2500)->Arg(3000)->Unit(benchmark::kMillisecond);
