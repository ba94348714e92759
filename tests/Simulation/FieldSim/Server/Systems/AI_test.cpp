#include "Simulation/FieldSim/Server/Systems/AI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>
#include <oneapi/tbb/global_control.h>

#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "Simulation/FieldSim/Server/Systems/Borders.h"
#include "Simulation/FieldSim/Server/Systems/Health.h"
#include "Simulation/FieldSim/Server/Systems/Physics.h"
#include "Simulation/FieldSim/Server/Systems/Projectiles.h"
#include "Simulation/FieldSim/Server/Systems/StaticObstacleAvoidance.h"

namespace {

TEST(AISystem, RunsTheLivingAndLeavesTheDeadAlone)
{
    AgentTestWorld w;
    const ecs::entity alive = w.Add({0.0f, 0.0f}, 0);
    const ecs::entity dead = w.Add({5.0f, 0.0f}, 0);
    w.RebuildTree();
    w.AI(alive).GoTo({0.0f, 10.0f});
    w.AI(dead).GoTo({0.0f, 10.0f});
    w.Kill(dead);
    const AITask::AnimationState untouched = w.AI(dead).GetAnimationState();

    systems::AI ai;
    ai.step(w.reg, w.tree, 1, AgentTestWorld::DT);

    EXPECT_EQ(w.AI(alive).GetAnimationState(), (AITask::AnimationState{0, Animation::WALK, Direction::DOWN, 4}));
    EXPECT_NE(w.Body(alive).force, glm::vec2(0.0f));
    EXPECT_EQ(w.AI(dead).GetAnimationState(), untouched);
    EXPECT_EQ(w.AI(dead).m_tasks.size(), 2u);
    EXPECT_EQ(w.Body(dead).force, glm::vec2(0.0f));
}

TEST(AISystem, AnEmptyBattleStillTimesItsStep)
{
    SimTestWorld sim;
    SimContext ctx = sim.Context(0);
    systems::AI ai;
    ai.m_step_ms = -1.0f;
    ai.step(ctx);
    EXPECT_GE(ai.m_step_ms, 0.0f);
    ai.m_step_ms = 1.5f;
    EXPECT_EQ(ai.FormatTiming(), "AI step: 1.500000ms");
}

// --- A headless skirmish ------------------------------------------------------------------------
//
// Two groups of melee soldiers built by AgentBuilder (with archers behind them, if asked), ordered at
// each other, fought out by the battle tick's systems in their order (obstacle avoidance, physics,
// projectiles, melee damage, borders); the harness stands in for the command queue and the division AI
// (orders) and for the death system.

struct Skirmish {
    SimTestWorld sim;
    systems::AI ai;
    systems::StaticObstacleAvoidance avoidance;
    systems::Physics physics;
    systems::Projectiles projectiles;
    systems::Health health;
    systems::Borders borders;
    std::vector<ecs::entity> agents;
    std::vector<ecs::entity> archers;
    u64 shots = 0; // released by the archers so far
    u64 tick = 0;

    static constexpr float BOW_RANGE = 20.0f;

    // Two blocks four files deep, 8 units apart, in the middle of the field; each side's archers (if
    // any) stand in a line 6 units behind its block and hold their place.
    Skirmish(int first, int second, int archers_per_side = 0)
    {
        const int sizes[2] = {first, second};
        for (int team = 0; team < 2; ++team) {
            for (int i = 0; i < sizes[team]; ++i) {
                AgentBuilder soldier = AgentTestWorld::Soldier(team);
                soldier.SetPosition({50.0f + float(i % 4) * 0.8f + float(team) * 8.0f, 50.0f + float(i / 4) * 0.8f, 0.0f});
                agents.push_back(soldier.Build(sim.reg));
            }
            for (int i = 0; i < archers_per_side; ++i) {
                AgentBuilder archer = AgentTestWorld::Soldier(team, BOW_RANGE);
                archer.SetPosition({team == 0 ? 44.0f : 66.4f, 50.0f + float(i) * 0.8f, 0.0f});
                const ecs::entity e = archer.Build(sim.reg);
                agents.push_back(e);
                archers.push_back(e);
            }
        }
        ProjectileRecord arrow;
        arrow.name = "Arrow";
        arrow.weight = 0.5f; // 10 points at the bow's 20 units a second
        arrow.draw_landed = true;
        sim.module.Projectiles().Add("Items/Projectiles/arrow.json", arrow);
        sim.CollectAndBuildTree();
    }

    const ecs::registry& Reg() const { return sim.reg; }

    int Alive(i32 team) const
    {
        int n = 0;
        for (ecs::entity e : agents)
            if (Reg().get<const component::Team>(e).team == team && !Reg().get<const component::Health>(e).IsDead()) ++n;
        return n;
    }

    glm::vec2 CentreOf(i32 team) const
    {
        glm::vec2 sum(0.0f);
        int n = 0;
        for (ecs::entity e : agents)
            if (Reg().get<const component::Team>(e).team == team && !Reg().get<const component::Health>(e).IsDead()) {
                const auto& p = Reg().get<const component::position>(e);
                sum += glm::vec2(p.x, p.y);
                ++n;
            }
        return n ? sum / float(n) : sum;
    }

    bool IsArcher(ecs::entity e) const { return std::find(archers.begin(), archers.end(), e) != archers.end(); }

    // What a division would do: send idle soldiers at the enemy every two seconds. Archers hold their
    // place while their side has soldiers in front of them; then they close in to within their reach
    // and stand there shooting. Without that, two lines of archers out of each other's reach would
    // stand for ever, and archers sent onto the enemy's centre would walk past each other.
    void Orders()
    {
        if (tick % 60 != 0) return;
        const glm::vec2 centre[2] = {CentreOf(0), CentreOf(1)};
        bool melee_left[2] = {false, false};
        for (ecs::entity e : agents)
            if (!IsArcher(e) && !Reg().get<const component::Health>(e).IsDead())
                melee_left[Reg().get<const component::Team>(e).team] = true;
        for (ecs::entity e : agents) {
            if (sim.reg.get<component::Health>(e).IsDead()) continue;
            const i32 team = sim.reg.get<component::Team>(e).team;
            auto& mind = sim.reg.get<component::AgentAI>(e);
            if (!IsArcher(e)) {
                if (tick == 0 || mind.IsIdle()) mind.GoTo(centre[1 - team]);
                continue;
            }
            if (melee_left[team] || !mind.IsIdle()) continue;
            const auto& p = Reg().get<const component::position>(e);
            const glm::vec2 away = glm::vec2(p.x, p.y) - centre[1 - team];
            const float reach = 0.7f * BOW_RANGE;
            if (glm::length(away) > BOW_RANGE) mind.GoTo(centre[1 - team] + glm::normalize(away) * reach);
        }
    }

    void Step()
    {
        if (tick > 0) sim.agents_tree.Build(sim.agents_tree.m_points.data(), sim.agents_tree.m_points.size());
        Orders();
        SimContext ctx = sim.Context(tick);
        ai.step(ctx);
        for (ecs::entity e : archers) shots += sim.reg.get<component::ProjectileBuffer>(e).projectiles.size();
        avoidance.step(ctx);
        physics.step(ctx);
        projectiles.step(ctx);
        health.step(ctx);
        borders.step(ctx);
        sim.dead_agents.clear();
        ++tick;
    }

    bool AllFinite() const
    {
        for (ecs::entity e : agents) {
            const auto& p = Reg().get<const component::position>(e);
            const auto& b = Reg().get<const component::physics>(e);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(b.velocity.x) ||
                !std::isfinite(b.velocity.y))
                return false;
        }
        return true;
    }

    // Every bit of every agent that the tick sequence decides.
    std::vector<u32> Fingerprint() const
    {
        std::vector<u32> bits;
        auto add = [&](float f) {
            u32 u;
            std::memcpy(&u, &f, sizeof u);
            bits.push_back(u);
        };
        for (ecs::entity e : agents) {
            const auto& p = Reg().get<const component::position>(e);
            const auto& b = Reg().get<const component::physics>(e);
            add(p.x), add(p.y), add(b.velocity.x), add(b.velocity.y), add(b.acceleration.x), add(b.acceleration.y);
            const auto& h = Reg().get<const component::Health>(e);
            bits.push_back(static_cast<u32>(h.GetHP()));
            bits.push_back(static_cast<u32>(h.GetDeathTick()));
            const auto& mind = Reg().get<const component::AgentAI>(e);
            bits.push_back(static_cast<u32>(mind.m_tasks.size()));
            const AITask::AnimationState& a = mind.GetAnimationState();
            bits.insert(bits.end(), {static_cast<u32>(a.start_tick), static_cast<u32>(a.animation),
                                     static_cast<u32>(a.direction), static_cast<u32>(a.speed)});
        }
        bits.push_back(static_cast<u32>(tick));
        return bits;
    }

    // Fights until one side is gone (or max_ticks), checking for NaN on the way.
    void FightItOut(u64 max_ticks)
    {
        while (tick < max_ticks && Alive(0) > 0 && Alive(1) > 0) {
            Step();
            ASSERT_TRUE(AllFinite()) << "tick " << tick;
        }
    }
};

TEST(Skirmish, TwoMeleeGroupsFightUntilOneSideIsDead)
{
    Skirmish s(12, 9);
    s.FightItOut(9000);
    EXPECT_EQ(s.Alive(1), 0) << "at tick " << s.tick;
    EXPECT_GT(s.Alive(0), 0) << "the larger group wins, at tick " << s.tick;

    // The fallen stop thinking: their stacks and animation states stay as they were.
    struct Fallen {
        ecs::entity e;
        size_t tasks;
        AITask::AnimationState shown;
    };
    std::vector<Fallen> fallen;
    for (ecs::entity e : s.agents)
        if (s.Reg().get<const component::Health>(e).IsDead())
            fallen.push_back({e, s.Reg().get<const component::AgentAI>(e).m_tasks.size(),
                              s.Reg().get<const component::AgentAI>(e).GetAnimationState()});
    ASSERT_FALSE(fallen.empty());
    for (int i = 0; i < 60; ++i) s.Step();
    for (const Fallen& f : fallen) {
        EXPECT_EQ(s.Reg().get<const component::AgentAI>(f.e).m_tasks.size(), f.tasks);
        EXPECT_EQ(s.Reg().get<const component::AgentAI>(f.e).GetAnimationState(), f.shown);
    }
}

TEST(Skirmish, MeleeAndArchersFightUntilOneSideIsDead)
{
    Skirmish s(12, 9, 6);
    s.FightItOut(12000);
    EXPECT_TRUE(s.Alive(0) == 0 || s.Alive(1) == 0) << "at tick " << s.tick;
    EXPECT_GT(s.shots, 10u);
    // Every shot has landed, on somebody or on the ground.
    const u64 on_the_ground = s.projectiles.GetLanded().size();
    const u64 in_the_air = s.projectiles.GetFlying().size();
    EXPECT_LE(on_the_ground + in_the_air, s.shots);
    EXPECT_GT(s.shots - on_the_ground - in_the_air, 0u) << "some arrows struck";
    for (const LandedProjectile& l : s.projectiles.GetLanded())
        ASSERT_TRUE(std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.angle));
}

// Archers draw from each worker's own generator, so their battle differs with the split of the work;
// what must hold on any number of threads is that it runs clean.
TEST(SkirmishThreads, MeleeAndArchersOnEightThreads)
{
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
    Skirmish s(40, 32, 12);
    s.FightItOut(3000);
    EXPECT_GT(s.shots, 0u);
}

TEST(SkirmishThreads, BitIdenticalOnOneAndEightThreads)
{
    auto run = [](size_t threads) {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        Skirmish s(80, 64);
        s.FightItOut(9000);
        return s.Fingerprint();
    };
    const std::vector<u32> serial = run(1);
    const std::vector<u32> parallel = run(8);
    EXPECT_EQ(serial, parallel);
}

} // namespace
