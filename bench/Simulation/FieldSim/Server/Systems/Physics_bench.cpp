// One physics step (collision pass and integration) over a crowd of agents packed like formations
// (0.7 apart with jitter, so that neighbours overlap), on a given number of worker threads.
// Arguments: /<agents>/<threads>. Compare a row with the same agents on 1 thread for the speed-up.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "Audio/SoundCommand.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/NavGrid.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"
#include "Simulation/FieldSim/Server/SoldierBoxes.h"
#include "Simulation/FieldSim/Server/Systems/Physics.h"

namespace {

// Each iteration restores the same starting positions and velocities and rebuilds the agents tree
// untimed, so only physics.step is measured and every iteration starts from the same crowd.
void BM_PhysicsStep(benchmark::State& state)
{
    const auto agents = static_cast<u32>(state.range(0));
    // Caps the TBB workers at the row's thread count for the whole benchmark; the cap lifts when
    // limit goes out of scope.
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(state.range(1)));

    Module module;
    ecs::registry reg;
    ReserveSimulationStorages(reg);
    SimCommandManager cmds(15);
    FieldMap map;
    std::vector<SoundCommand> sounds;
    std::vector<ecs::entity> dead;
    KdTree agents_tree(agents);
    KdTree divisions_tree(1);
    NavGrid grid({0, 0}, 1000, 1000);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f), speed(-1.0f, 1.0f);
    // Agents fill a square grid row by row: 10000 agents give side 100, 100000 give ceil(316.2) =
    // 317, spanning about 221 units from 10, well inside the 1000 × 1000 nav grid.
    const u32 side = static_cast<u32>(std::ceil(std::sqrt(static_cast<float>(agents))));
    std::vector<ecs::entity> es;
    for (u32 i = 0; i < agents; ++i) {
        const ecs::entity e = reg.create();
        // With ±0.1 jitter per axis the spacing ranges from 0.5 to 0.9, in places below the 0.6
        // sum of two 0.3 radii, so neighbours overlap.
        reg.emplace<component::position>(e, 10.0f + (i % side) * 0.7f + jitter(rng), 10.0f + (i / side) * 0.7f + jitter(rng), 0.0f);
        component::physics body;
        body.velocity = {speed(rng), speed(rng)};
        reg.emplace<component::physics>(e, body);
        reg.emplace<component::circle_collider>(e, 0.3f);
        reg.emplace<component::Health>(e, 10);
        es.push_back(e);
    }
    // Snapshot taken after creation and restored before each timed step, so every iteration starts
    // alike.
    std::vector<component::position> start_positions;
    std::vector<component::physics> start_bodies;
    for (ecs::entity e : es) {
        start_positions.push_back(reg.get<component::position>(e));
        start_bodies.push_back(reg.get<component::physics>(e));
    }

    systems::Physics physics;
    SoldierBoxes soldier_boxes;
    SimContext ctx{module, reg, cmds, map, sounds, dead, agents_tree, divisions_tree, soldier_boxes, grid, 0, 1.0f / 30.0f};
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < es.size(); ++i) {
            reg.get<component::position>(es[i]) = start_positions[i];
            reg.get<component::physics>(es[i]) = start_bodies[i];
            const auto& p = start_positions[i];
            agents_tree.m_points.push_back({p.x, p.y, ecs::to_integral(es[i])});
        }
        agents_tree.Build(agents_tree.m_points.data(), agents_tree.m_points.size());
        state.ResumeTiming();
        physics.step(ctx);
    }
    // Items are agent-steps, so the reported rate is agents processed per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * agents);
}

void AgentsByThreads(benchmark::internal::Benchmark* b)
{
    // Eight rows: two crowd sizes, each on 1, 2, 4 and 8 threads.
    for (int agents : {10000, 100000})
        for (int threads : {1, 2, 4, 8}) b->Args({agents, threads});
}

// Real time, because the work spreads across worker threads that the main thread's CPU time would
// not count.
BENCHMARK(BM_PhysicsStep)->Apply(AgentsByThreads)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
