// Whole battles of the shipped module, run headless through the full battle tick: the "Stress test"
// soaked for a while (memory flat, positions finite, no error lines), a melee battle and the seeded
// "1v1" that must come out bit for bit the same on any number of threads, and a short mixed battle on
// a small field. All of them also run under ThreadSanitizer in CI.
//
// The soak's short form runs in CI (shorter still under ThreadSanitizer); QM_SOAK_TICKS=<ticks> (and
// QM_SOAK_WARMUP) give the long one, e.g.
//   QM_SOAK_TICKS=9000 ctest -R HeadlessSoak --output-on-failure
//
// Sections: helpers · soak · determinism · full ticks on threads
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <oneapi/tbb/global_control.h>
#include <unistd.h>

#include "Activities/ArmyRoster.h"
#include "Engine/Log.h"
#include "Engine/ThreadRand.h"
#include "ShippedModule.h"
#include "Simulation/FieldSim/Headless/DebugBattles.h"
#include "Simulation/FieldSim/Headless/HeadlessBattle.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

namespace {

// --- Helpers --------------------------------------------------------------------------------------

u64 EnvTicks(const char* name, u64 fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Resident set size from /proc/self/statm (second field, in pages).
u64 ResidentBytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    return read == 2 ? resident * static_cast<u64>(sysconf(_SC_PAGESIZE)) : 0;
}

// Agents whose position is not finite (NaN or infinite), by entity.
std::vector<ecs::entity> NonFinitePositions(const ecs::registry& reg)
{
    std::vector<ecs::entity> bad;
    const auto& positions = reg.storage<component::position>();
    for (ecs::entity e : positions) {
        const auto& p = positions.get(e);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) bad.push_back(e);
    }
    return bad;
}

// The lines of a log text that report an error.
std::vector<std::string> ErrorLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.find(" ERROR: ") != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Every agent's position, velocity, acceleration and health, then every division's centre and
// counters, as raw bytes, in the storages' order (runs of one battle create the same entities in the
// same order).
std::vector<unsigned char> StateBytes(const ecs::registry& reg)
{
    std::vector<unsigned char> bytes;
    auto append = [&bytes](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    const auto& positions = reg.storage<component::position>();
    for (ecs::entity e : positions) {
        append(&e, sizeof e);
        const auto& p = positions.get(e);
        append(&p.x, sizeof p.x);
        append(&p.y, sizeof p.y);
        append(&p.z, sizeof p.z);
        if (const auto* body = reg.try_get<component::physics>(e)) {
            append(&body->velocity.x, sizeof(float));
            append(&body->velocity.y, sizeof(float));
            append(&body->acceleration.x, sizeof(float));
            append(&body->acceleration.y, sizeof(float));
        }
        if (const auto* health = reg.try_get<component::Health>(e)) {
            const i32 hp = health->GetHP();
            const u64 death = health->GetDeathTick();
            append(&hp, sizeof hp);
            append(&death, sizeof death);
        }
    }
    for (ecs::entity e : reg.view<Division>()) {
        const Division& d = reg.get<Division>(e);
        const glm::vec2 centre = d.GetCenterOfMass();
        const i32 counts[] = {d.GetAliveCount(), d.GetIdleCount(), d.GetInCombatCount(), d.GetMovingCount(),
                              d.GetInFormationCount()};
        append(&e, sizeof e);
        append(&centre, sizeof centre);
        append(counts, sizeof counts);
    }
    return bytes;
}

// FNV-1a over the state's bytes: a long run keeps one word per look instead of the whole state.
u64 StateHash(const ecs::registry& reg)
{
    u64 hash = 0xCBF29CE484222325ull;
    for (const unsigned char b : StateBytes(reg)) hash = (hash ^ b) * 0x100000001B3ull;
    return hash;
}

using shipped::ShippedModule;

// The battles' armies: the default is exactly the menu's "Stress test"; lighter variants keep its mix;
// the melee battle holds nothing that shoots.
TEST_F(ShippedModule, DebugBattleArmiesFollowTheMenuAndTheModule)
{
    std::vector<ArmyBuilder> menu = DebugBattleArmies(DebugBattle::STRESS_TEST);
    PrepareArmiesForBattle(menu);
    const std::vector<ArmyBuilder> stress = StressTestArmies();
    ASSERT_EQ(stress.size(), menu.size());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(stress[i].GetDivisions(), menu[i].GetDivisions());
        EXPECT_EQ(stress[i].m_ai, menu[i].m_ai);
    }
    const std::vector<ArmyBuilder> light = StressTestArmies(3, 1);
    ASSERT_EQ(light.size(), 3u);
    EXPECT_EQ(light[2].GetDivisions().size() * 2, menu[0].GetDivisions().size());
    EXPECT_EQ(StressArmiesFor(50000), 25u);
    EXPECT_EQ(StressArmiesFor(100), 2u);

    const std::vector<ArmyBuilder> melee = MeleeArmies(battle.GetModule(), 2, 1);
    ASSERT_EQ(melee.size(), 2u);
    ASSERT_FALSE(melee[0].GetDivisions().empty());
    for (const std::string& key : melee[0].GetDivisions()) {
        const DivisionBuilder& division = battle.GetModule().GetDivisions().at(key);
        EXPECT_EQ(division.GetType(), DivisionType::INFANTRY) << key;
        EXPECT_FALSE(division.GetAgentBuilder().m_has_ranged_weapon) << key;
    }
}

// --- Soak -----------------------------------------------------------------------------------------

using HeadlessSoak = ShippedModule;

TEST_F(HeadlessSoak, StressBattleKeepsMemoryFlatPositionsFiniteAndLogsNoError)
{
    const u64 warmup = EnvTicks("QM_SOAK_WARMUP", 20);
    const u64 ticks = EnvTicks("QM_SOAK_TICKS", 30);
    {
        LogCapture log;
        ASSERT_EQ(battle.Start(StressTestArmies()), std::nullopt);
        ASSERT_TRUE(ErrorLines(log.Text()).empty()) << log.Text();
    }
    const u64 soldiers = battle.CountAgents();
    ASSERT_GT(soldiers, 50000u);

    LogCapture log;
    battle.Run(warmup);
    const u64 settled = ResidentBytes();
    u64 highest = settled;
    for (u64 done = 0; done < ticks;) {
        const u64 chunk = std::min<u64>(30, ticks - done);
        battle.Run(chunk);
        done += chunk;
        highest = std::max(highest, ResidentBytes());
        const auto bad = NonFinitePositions(battle.Server().GetRegistry());
        ASSERT_TRUE(bad.empty()) << bad.size() << " agents with a non-finite position after tick "
                                 << battle.Server().GetTick();
    }
    EXPECT_EQ(battle.Server().GetTick(), warmup + ticks);
    const auto errors = ErrorLines(log.Text());
    EXPECT_TRUE(errors.empty()) << errors.size() << " error lines, the first: " << errors.front();

    // Growth past the warmed-up battle beyond noise (allocator slack, buffers reaching the size of the
    // fight) is a leak. AddressSanitizer keeps freed memory in quarantine, so there the figure means
    // nothing.
#if !defined(__SANITIZE_ADDRESS__)
    const u64 allowed = std::max<u64>(32u << 20, settled / 10);
    EXPECT_LE(highest, settled + allowed) << "resident " << settled / 1024 << " KiB after warm-up, up to "
                                          << highest / 1024 << " KiB within " << ticks << " ticks";
#endif
    std::printf("soak: %llu soldiers, %llu alive after %llu ticks; resident %llu KiB after warm-up, peak %llu KiB\n",
                static_cast<unsigned long long>(soldiers), static_cast<unsigned long long>(battle.CountAlive()),
                static_cast<unsigned long long>(warmup + ticks), static_cast<unsigned long long>(settled / 1024),
                static_cast<unsigned long long>(highest / 1024));
}

// --- Determinism ----------------------------------------------------------------------------------

// A battle of two melee armies on a 50-unit field (they fight from the first seconds), run for `ticks`
// on a fresh thread limited to `threads` workers. The fresh thread starts every per-thread generator
// from its initial seed, so both runs generate the same map.
struct MeleeRun {
    std::vector<unsigned char> state;
    u64 alive = 0;
    u64 soldiers = 0;
};

MeleeRun RunMelee(HeadlessBattle& battle, std::size_t threads, u64 ticks)
{
    MeleeRun run;
    std::thread main_thread([&] {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        ReseedThreadRand(1);
        LogCapture quiet;
        if (battle.Start(MeleeArmies(battle.GetModule(), 2, 1), 50)) return;
        battle.Run(ticks);
        run.state = StateBytes(battle.Server().GetRegistry());
        run.alive = battle.CountAlive();
        run.soldiers = battle.CountAgents();
    });
    main_thread.join();
    return run;
}

using MeleeDeterminism = ShippedModule;

TEST_F(MeleeDeterminism, SameStateAfter600TicksOnOneAndEightThreads)
{
    const MeleeRun one = RunMelee(battle, 1, 600);
    const MeleeRun eight = RunMelee(battle, 8, 600);
    ASSERT_GT(one.soldiers, 1000u);
    ASSERT_FALSE(one.state.empty());
    // Only a battle that fought proves anything.
    EXPECT_LT(one.alive, one.soldiers * 95 / 100);
    EXPECT_EQ(one.alive, eight.alive);
    ASSERT_EQ(one.state.size(), eight.state.size());
    const auto diff = std::mismatch(one.state.begin(), one.state.end(), eight.state.begin());
    EXPECT_TRUE(diff.first == one.state.end())
        << "first difference at byte " << (diff.first - one.state.begin()) << " of " << one.state.size();
}

// The "1v1", both armies under their AI, from the march into its fight: archers and slingers draw
// their shot chances and aiming errors and pick their targets at random, soldiers fight hand to hand
// and fall. Every draw depends only on the seed and on what it is drawn for, never on the worker that
// ran the soldier, so the whole state is the same, look after look, on any number of threads and from
// one run to the next: each test compares a run on some number of threads with one on eight (eight
// again: from run to run). Each run is on a fresh thread, so that the map builder's per-thread
// generator starts afresh and every run stands on the same field. Split by the number of threads so
// that ctest runs the three at once, each well inside its time limit.
struct ReplayPlan {
    i32 field;        // 0: the game's own
    u64 past_contact; // ticks run after the first soldier began to fight
    u64 at_most;      // ticks in all, whether or not the armies met
};

#if defined(__SANITIZE_THREAD__)
// Every tick costs some twenty times as much (600 ticks, twice, took minutes): the march's first
// ticks on the field of 400 (the armies meet after some 2,500 ticks), on the sanitizer pool's
// workers, three looks. The other battles here cover the fight's worker code.
constexpr ReplayPlan REPLAY{400, 0, 150};
#elif defined(__SANITIZE_ADDRESS__)
// Every tick costs some three times as much: the field of 400, into its fight.
constexpr ReplayPlan REPLAY{400, 1000, 6000};
#else
// The game's field: the armies meet after some 5,000 ticks. Drawing per thread, runs on 1, 2 and 8
// threads and two runs on 8 parted about 2,250 ticks after that, once the archers had shot for a while.
constexpr ReplayPlan REPLAY{0, 2500, 12000};
#endif
constexpr std::size_t REFERENCE_THREADS = 8;

struct ReplayRun {
    std::vector<u64> looks; // the state's hash every LOOK_EVERY ticks
    u64 contact = 0;        // the tick of the first look with a soldier fighting, 0 before it
    u64 dead = 0;
    u64 shooting = 0; // soldiers in a ranged fight, summed over the looks
};

constexpr u64 LOOK_EVERY = 50;

ReplayRun RunOneVOne(HeadlessBattle& battle, std::size_t threads)
{
    ReplayRun run;
    std::thread main_thread([&] {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        ReseedThreadRand(1);
        LogCapture quiet;
        ASSERT_EQ(battle.Start(DebugBattleArmies(DebugBattle::ONE_V_ONE), REPLAY.field), std::nullopt);
        const ecs::registry& reg = battle.Server().GetRegistry();
        auto running = [&] {
            const u64 tick = battle.Server().GetTick();
            return tick < REPLAY.at_most && (run.contact == 0 || tick < run.contact + REPLAY.past_contact);
        };
        while (running()) {
            battle.Run(LOOK_EVERY);
            run.looks.push_back(StateHash(reg));
            for (const ecs::entity e : reg.view<component::AgentAI>()) {
                const component::AgentAI& ai = reg.get<component::AgentAI>(e);
                if (run.contact == 0 && ai.IsInCombat()) run.contact = battle.Server().GetTick();
                if (!ai.m_tasks.empty() && dynamic_cast<const AITask::RangedCombat*>(ai.m_tasks.back().get()))
                    ++run.shooting;
            }
        }
        run.dead = battle.CountAgents() - battle.CountAlive();
    });
    main_thread.join();
    return run;
}

class SeededBattleReplay : public ShippedModule, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SeededBattleReplay, OneVOneIsTheSameAsOnEightThreads)
{
    const ReplayRun reference = RunOneVOne(battle, REFERENCE_THREADS);
    ASSERT_FALSE(HasFatalFailure());
    std::printf("1v1 replay: first fight at tick %llu, %llu ticks in all, %llu dead, %llu soldiers seen shooting\n",
                static_cast<unsigned long long>(reference.contact),
                static_cast<unsigned long long>(reference.looks.size() * LOOK_EVERY),
                static_cast<unsigned long long>(reference.dead), static_cast<unsigned long long>(reference.shooting));
    if (REPLAY.past_contact > 0) {
        // Only a battle that shot and killed proves anything.
        ASSERT_GT(reference.contact, 0u) << "the armies never met";
        EXPECT_GT(reference.shooting, 0u);
        EXPECT_GT(reference.dead, 100u);
    }
    const ReplayRun run = RunOneVOne(battle, GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(run.contact, reference.contact);
    const std::size_t looks = std::min(reference.looks.size(), run.looks.size());
    const auto apart = std::mismatch(reference.looks.begin(), reference.looks.begin() + looks, run.looks.begin()).first;
    EXPECT_TRUE(apart == reference.looks.begin() + looks && reference.looks.size() == run.looks.size())
        << "apart by tick " << (apart - reference.looks.begin() + 1) * LOOK_EVERY;
}

std::string ThreadsName(const ::testing::TestParamInfo<std::size_t>& info)
{
    return "On" + std::to_string(info.param);
}

#if defined(__SANITIZE_THREAD__)
INSTANTIATE_TEST_SUITE_P(Threads, SeededBattleReplay, ::testing::Values(std::size_t{2}), ThreadsName);
#elif defined(__SANITIZE_ADDRESS__)
INSTANTIATE_TEST_SUITE_P(Threads, SeededBattleReplay, ::testing::Values(std::size_t{1}), ThreadsName);
#else
INSTANTIATE_TEST_SUITE_P(Threads, SeededBattleReplay, ::testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{8}),
                         ThreadsName);
#endif

// --- Full ticks on threads ------------------------------------------------------------------------

// Every parallel system in one battle tick (agent AI, obstacle avoidance, physics, the trees' builds,
// the divisions' statistics and their slot computations), on a field small enough for two armies of
// the "Stress test" mix (each division once, archers and slingers included) to fight within the run.
// Kept short: CI runs it under ThreadSanitizer too.
using BattleTickThreads = ShippedModule;

TEST_F(BattleTickThreads, MixedBattleRunsFullTicks)
{
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
    LogCapture log;
    ASSERT_EQ(battle.Start(StressTestArmies(2, 1), 40), std::nullopt);
    const u64 soldiers = battle.CountAgents();
    battle.Run(EnvTicks("QM_THREADS_TICKS", 60));
    EXPECT_LT(battle.CountAlive(), soldiers);
    EXPECT_TRUE(NonFinitePositions(battle.Server().GetRegistry()).empty());
    EXPECT_TRUE(ErrorLines(log.Text()).empty()) << log.Text();
}

} // namespace
