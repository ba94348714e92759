#include "Simulation/FieldSim/Server/Systems/AI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "ECS/Parallel.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/Steering.h"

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
    AgentTestWorld w;
    systems::AI ai;
    ai.m_step_ms = -1.0f;
    ai.step(w.reg, w.tree, 0, AgentTestWorld::DT);
    EXPECT_GE(ai.m_step_ms, 0.0f);
    ai.m_step_ms = 1.5f;
    EXPECT_EQ(ai.FormatTiming(), "AI step: 1.500000ms");
}

// --- A headless skirmish ------------------------------------------------------------------------
//
// Two groups of melee soldiers built by AgentBuilder, ordered at each other, fought out with the AI
// system and a minimal stand-in for the rest of the tick: agent collisions and integration (parallel,
// each body writing only its own agent) and the melee hits (serial).

struct Skirmish {
    static constexpr float RADIUS = 0.3f;

    AgentTestWorld w;
    systems::AI ai;
    std::vector<ecs::entity> agents;
    u64 tick = 0;

    // Two blocks four files deep, 8 units apart.
    Skirmish(int first, int second)
    {
        const int sizes[2] = {first, second};
        for (int team = 0; team < 2; ++team)
            for (int i = 0; i < sizes[team]; ++i)
                agents.push_back(w.Add({float(i % 4) * 0.8f + float(team) * 8.0f, float(i / 4) * 0.8f}, team));
        w.RebuildTree();
    }

    int Alive(i32 team) const
    {
        int n = 0;
        for (ecs::entity e : agents)
            if (w.reg.get<const component::Team>(e).team == team && !w.reg.get<const component::Health>(e).IsDead()) ++n;
        return n;
    }

    glm::vec2 CentreOf(i32 team) const
    {
        glm::vec2 sum(0.0f);
        int n = 0;
        for (ecs::entity e : agents)
            if (w.reg.get<const component::Team>(e).team == team && !w.reg.get<const component::Health>(e).IsDead()) {
                sum += w.Pos(e);
                ++n;
            }
        return n ? sum / float(n) : sum;
    }

    // What a division would do: send idle soldiers at the enemy every two seconds.
    void Orders()
    {
        if (tick % 60 != 0) return;
        const glm::vec2 centre[2] = {CentreOf(0), CentreOf(1)};
        for (ecs::entity e : agents) {
            if (w.reg.get<component::Health>(e).IsDead()) continue;
            component::AgentAI& mind = w.AI(e);
            if (tick == 0 || mind.IsIdle()) mind.GoTo(centre[1 - w.reg.get<component::Team>(e).team]);
        }
    }

    void Step()
    {
        Orders();
        ai.step(w.reg, w.tree, tick, AgentTestWorld::DT);

        auto bodies = w.reg.view<component::position, component::physics, const component::Health>();
        ecs::parallel_each(bodies, [&](ecs::entity e, component::position& p, component::physics& body,
                                       const component::Health& h) {
            if (h.IsDead()) return;
            w.tree.QueryRadius({p.x, p.y}, 2.0f * RADIUS, [&](const KdTree::node& n) {
                const ecs::entity other{n.id};
                if (other == e) return;
                // Only the neighbour's velocity and mass: its force is being written by its own body.
                const auto& theirs = std::as_const(w.reg).get<const component::physics>(other);
                component::physics seen;
                seen.velocity = theirs.velocity;
                seen.mass = theirs.mass;
                ResolveAgentCollision(body, {p.x, p.y}, RADIUS, {n.x, n.y}, seen, RADIUS);
            });
        });
        ecs::parallel_each(bodies, [&](component::position& p, component::physics& body, const component::Health& h) {
            if (!h.IsDead()) body.Integrate(p, AgentTestWorld::DT);
        });

        w.reg.view<component::MeleeAttackBuffer, const component::MeleeWeapon>().each(
            [&](component::MeleeAttackBuffer& hits, const component::MeleeWeapon& weapon) {
                for (; !hits.targets.empty(); hits.targets.pop_back())
                    w.reg.get<component::Health>(hits.targets.back()).TakeDamage(static_cast<i32>(weapon.m_damage), tick);
            });
        w.RebuildTree();
        ++tick;
    }

    bool AllFinite() const
    {
        for (ecs::entity e : agents) {
            const auto& p = w.reg.get<const component::position>(e);
            const auto& b = w.reg.get<const component::physics>(e);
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
            const auto& p = w.reg.get<const component::position>(e);
            const auto& b = w.reg.get<const component::physics>(e);
            add(p.x), add(p.y), add(b.velocity.x), add(b.velocity.y), add(b.acceleration.x), add(b.acceleration.y);
            const auto& h = w.reg.get<const component::Health>(e);
            bits.push_back(static_cast<u32>(h.GetHP()));
            bits.push_back(static_cast<u32>(h.GetDeathTick()));
            const auto& mind = w.reg.get<const component::AgentAI>(e);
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
        if (s.w.reg.get<component::Health>(e).IsDead()) fallen.push_back({e, s.w.AI(e).m_tasks.size(), s.w.AI(e).GetAnimationState()});
    ASSERT_FALSE(fallen.empty());
    for (int i = 0; i < 60; ++i) s.Step();
    for (const Fallen& f : fallen) {
        EXPECT_EQ(s.w.AI(f.e).m_tasks.size(), f.tasks);
        EXPECT_EQ(s.w.AI(f.e).GetAnimationState(), f.shown);
    }
}

TEST(Skirmish, BitIdenticalOnOneAndEightThreads)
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
