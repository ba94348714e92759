// The whole battle tick (FieldSimServer::Step with every system of the battle stage) of a headless
// battle of the shipped module: the "Stress test" composition with about 2,000 soldiers an army, from
// 3 armies (~6k soldiers) to the "Stress test" itself (25 armies, 53,500 soldiers), on 1, 2 and 8
// worker threads. Arguments: /<soldiers>/<threads>.
//
// Each run builds its battle, fast-forwards it through a warm-up (the armies plan, march and close in),
// and then times one tick per iteration. Besides the time per tick it reports each stage's share of
// the tick, from the world's own stage timings (GetStats), in percent:
//   ai, obst (static obstacle avoidance), phys, proj, health, bord (borders), div (divisions), bai
//   (battle AI), death, snd (division sounds), kdA / kdD (agents / divisions tree builds), cmds
// and the soldiers at the start and still alive at the end. Beside the tick, two yardsticks from the same
// run: grid_ms, a bare grid-steering pass (GridSteering.h) over the same soldiers on the same threads,
// with vs_grid = ms/tick / grid_ms; and x1, the same battle's ms/tick on one thread divided by this
// row's (the one-thread row of a size runs first).
//
// Run from the source tree (the module is read from "Modules/Vanilla"); otherwise the benchmark
// changes into the source directory it was built from. QM_TICK_WARMUP and QM_TICK_MEASURE override the
// tick counts (defaults 150 and 60).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "Engine/Log.h"
#include "GridSteering.h"
#include "Simulation/FieldSim/Headless/DebugBattles.h"
#include "Simulation/FieldSim/Headless/HeadlessBattle.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"

namespace {

u64 EnvTicks(const char* name, u64 fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::strtoull(text, nullptr, 10);
}

// One module load for every run: the module is read-only during battles.
HeadlessBattle* SharedBattle(std::string& error)
{
    static std::unique_ptr<HeadlessBattle> battle;
    static std::string load_error;
    if (!battle && load_error.empty()) {
        namespace fs = std::filesystem;
        if (!fs::exists(HeadlessBattle::MODULE_DIR)) fs::current_path(QM_SOURCE_DIR);
        auto loaded = std::make_unique<HeadlessBattle>();
        LogCapture quiet; // the loader's lines, not the benchmark's
        if (auto failed = loaded->LoadModule()) {
            load_error = *failed;
        } else {
            battle = std::move(loaded);
        }
    }
    error = load_error;
    return battle.get();
}

struct StageTotals {
    double step = 0, ai = 0, obstacles = 0, physics = 0, projectiles = 0, health = 0, borders = 0, divisions = 0,
           battle_ai = 0, deaths = 0, audio = 0, kdtree_agents = 0, kdtree_divs = 0, execute_cmds = 0;

    void Add(const ServerStats& s)
    {
        step += s.step;
        ai += s.ai;
        obstacles += s.obstacles;
        physics += s.physics;
        projectiles += s.projectiles;
        health += s.health;
        borders += s.borders;
        divisions += s.divisions;
        battle_ai += s.battle_ai;
        deaths += s.deaths;
        audio += s.audio;
        kdtree_agents += s.kdtree_agents;
        kdtree_divs += s.kdtree_divs;
        execute_cmds += s.execute_cmds;
    }
};

// Milliseconds per pass of the bare grid-steering pass over the battle's living soldiers as they stand.
double GridSteeringMs(const ecs::registry& reg, int passes)
{
    std::vector<GridSteering::Soldier> soldiers;
    const auto agents = reg.view<component::position, component::Health, component::physics, component::circle_collider,
                                 component::Movement, component::AgentAI>();
    for (ecs::entity e : agents) {
        if (agents.get<const component::Health>(e).IsDead()) continue;
        const auto& pos = agents.get<const component::position>(e);
        const auto& movement = agents.get<const component::Movement>(e);
        soldiers.push_back({{pos.x, pos.y}, agents.get<const component::AgentAI>(e).GetStandPos(),
                            agents.get<const component::physics>(e), agents.get<const component::circle_collider>(e).radius,
                            movement.GetMaxSpeed(), movement.m_slowing_distance});
    }
    GridSteering grid(std::move(soldiers));
    constexpr float DT = 1.0f / 30.0f;
    grid.Step(DT); // first touch of its buffers
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) grid.Step(DT);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / passes;
}

// ms/tick of the one-thread row of each size, for the speed-up of the rows after it.
std::map<u32, double>& OneThreadMs()
{
    static std::map<u32, double> ms;
    return ms;
}

void BM_Tick(benchmark::State& state)
{
    const auto soldiers = static_cast<u32>(state.range(0));
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(1)));
    std::string error;
    HeadlessBattle* battle = SharedBattle(error);
    if (!battle) {
        state.SkipWithError(("module: " + error).c_str());
        return;
    }
    {
        LogCapture quiet;
        if (auto failed = battle->Start(StressTestArmies(StressArmiesFor(soldiers)))) {
            state.SkipWithError(failed->c_str());
            return;
        }
        battle->Run(EnvTicks("QM_TICK_WARMUP", 150));
    }
    const u64 at_start = battle->CountAgents();

    StageTotals totals;
    LogCapture quiet; // division AIs report their state changes
    for (auto _ : state) {
        battle->Server().Step();
        battle->Server().ClearSoundCommands();
        totals.Add(battle->Server().GetStats());
    }

    const double ticks = static_cast<double>(state.iterations());
    const double step = totals.step > 0 ? totals.step : 1.0;
    auto share = [&](double ms) { return benchmark::Counter(100.0 * ms / step); };
    state.counters["ms/tick"] = benchmark::Counter(totals.step / ticks);
    state.counters["ai"] = share(totals.ai);
    state.counters["obst"] = share(totals.obstacles);
    state.counters["phys"] = share(totals.physics);
    state.counters["proj"] = share(totals.projectiles);
    state.counters["health"] = share(totals.health);
    state.counters["bord"] = share(totals.borders);
    state.counters["div"] = share(totals.divisions);
    state.counters["bai"] = share(totals.battle_ai);
    state.counters["death"] = share(totals.deaths);
    state.counters["snd"] = share(totals.audio);
    state.counters["kdA"] = share(totals.kdtree_agents);
    state.counters["kdD"] = share(totals.kdtree_divs);
    state.counters["cmds"] = share(totals.execute_cmds);
    state.counters["soldiers"] = benchmark::Counter(static_cast<double>(at_start));
    state.counters["alive"] = benchmark::Counter(static_cast<double>(battle->CountAlive()));

    const double tick_ms = totals.step / ticks;
    const double grid_ms = GridSteeringMs(battle->Server().GetRegistry(), 30);
    state.counters["grid_ms"] = benchmark::Counter(grid_ms);
    state.counters["vs_grid"] = benchmark::Counter(tick_ms / grid_ms);
    if (state.range(1) == 1) OneThreadMs()[soldiers] = tick_ms;
    const auto one = OneThreadMs().find(soldiers);
    if (one != OneThreadMs().end()) state.counters["x1"] = benchmark::Counter(one->second / tick_ms);
}

void TickArguments(benchmark::internal::Benchmark* b)
{
    for (int soldiers : {5000, 10000, 25000, 50000})
        for (int threads : {1, 2, 8}) b->Args({soldiers, threads});
}

BENCHMARK(BM_Tick)
    ->Apply(TickArguments)
    ->Iterations(static_cast<benchmark::IterationCount>(EnvTicks("QM_TICK_MEASURE", 60)))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
