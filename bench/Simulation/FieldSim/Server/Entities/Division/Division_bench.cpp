// The slot computation of a re-form or attack order (Division::ComputeReformSlots: the new
// formation's slots, the cost matrix and its solve), which runs off the main thread during the
// order's 15-tick delay (500 ms): the division must be placed well inside it. Argument: the
// division's living soldiers, standing in formation (40 abreast, a little out of line) and re-forming
// onto a front 300 units away, turned by a right angle.
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

DivisionSnapshot MarchingDivision(int soldiers) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    DivisionSnapshot snapshot;
    snapshot.m_formation = Formation({{0, 0}, {40, 0}}, soldiers, 1.0f);
    for (const glm::vec2 slot : snapshot.m_formation.GetSlotPositions()) {
        snapshot.m_agents.push_back(ecs::make_entity(static_cast<u32>(snapshot.m_agents.size()), 0));
        snapshot.m_positions.push_back(slot + glm::vec2(jitter(rng), jitter(rng)));
    }
    return snapshot;
}

void BM_ReformSlots(benchmark::State& state) {
    const int soldiers = int(state.range(0));
    const DivisionSnapshot snapshot = MarchingDivision(soldiers);
    // 25 abreast, facing along x.
    const Segment front({300, 150}, {300, 175});
    for (auto _ : state) {
        const AgentSlots slots = Division::ComputeReformSlots(snapshot, front);
        benchmark::DoNotOptimize(slots.data());
    }
}

}  // namespace

BENCHMARK(BM_ReformSlots)->Arg(250)->Arg(500)->Arg(1000)->Arg(1500)->Arg(2000)->Arg(2500)->Arg(3000)->Unit(benchmark::kMillisecond);
