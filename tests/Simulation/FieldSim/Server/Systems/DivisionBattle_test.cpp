// Two infantry divisions facing each other, driven only by orders through the command queue and by
// their own state machines, re-form and then fight in melee until one of them has nobody left.
// The tick runs the systems in the battle's order (agent AI, obstacle avoidance, physics, damage,
// borders, divisions); projectiles, deaths' animations and sounds play no part in a melee.
#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "Simulation/FieldSim/Server/Systems/AI.h"
#include "Simulation/FieldSim/Server/Systems/Borders.h"
#include "Simulation/FieldSim/Server/Systems/Divisions.h"
#include "Simulation/FieldSim/Server/Systems/Health.h"
#include "Simulation/FieldSim/Server/Systems/Physics.h"
#include "Simulation/FieldSim/Server/Systems/StaticObstacleAvoidance.h"

namespace {

using namespace divtest;
using AI = DivisionInfantryAI;

// Blue: 30 stronger soldiers ranked towards +y, facing -y. Red: 20 soldiers 12 units away, front
// drawn from right to left so that their ranks extend towards -y and they face blue.
const DivisionShape BLUE{.agents = 30, .team = 0, .front = {{80, 100}, {92, 100}}, .separation = 1.2f,
                         .soldier = {.hp = 100, .damage = 20.0f}};
const DivisionShape RED{.agents = 20, .team = 1, .front = {{92, 88}, {80, 88}}, .separation = 1.2f,
                        .soldier = {.hp = 100, .damage = 10.0f}};

class MeleeBattle {
public:
    explicit MeleeBattle(const DivisionShape& blue_shape = BLUE, const DivisionShape& red_shape = RED)
    {
        blue = MakeDivision(w.reg, blue_shape);
        red = MakeDivision(w.reg, red_shape);
        Settle();
    }

    // After soldiers were put elsewhere by hand: counters, centres and the agents' tree as they stand.
    void Settle()
    {
        for (ecs::entity d : {blue, red}) w.reg.get<Division>(d).UpdateStats(w.reg);
        w.agents_tree.m_points.clear();
        w.CollectAndBuildTree();
    }

    void Tick()
    {
        SimContext ctx = w.Context(tick);
        if (tick > 0) w.agents_tree.Build(w.agents_tree.m_points.data(), w.agents_tree.m_points.size());
        for (ecs::entity d : {red, blue}) {
            const Division& division = w.reg.get<Division>(d);
            if (!division.IsDead())
                w.divisions_tree.m_points.push_back(
                    {division.GetCenterOfMass().x, division.GetCenterOfMass().y, ecs::to_integral(d)});
        }
        w.divisions_tree.Build(w.divisions_tree.m_points.data(), w.divisions_tree.m_points.size());
        w.cmds.Execute(ctx);
        ai.step(ctx);
        avoidance.step(ctx);
        physics.step(ctx);
        health.step(ctx);
        borders.step(ctx);
        divisions.step(ctx);
        w.dead_agents.clear();
        ++tick;
    }

    bool AnyoneDead(ecs::entity division) const
    {
        for (ecs::entity a : w.reg.get<Division>(division).GetAgents())
            if (w.reg.get<component::Health>(a).IsDead()) return true;
        return false;
    }
    bool AllDead(ecs::entity division) const
    {
        for (ecs::entity a : w.reg.get<Division>(division).GetAgents())
            if (!w.reg.get<component::Health>(a).IsDead()) return false;
        return true;
    }
    bool AllFinite() const
    {
        for (ecs::entity d : {blue, red}) {
            for (ecs::entity a : w.reg.get<Division>(d).GetAgents()) {
                const auto& p = w.reg.get<component::position>(a);
                const auto& body = w.reg.get<component::physics>(a);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body.velocity.x) ||
                    !std::isfinite(body.velocity.y))
                    return false;
            }
            const glm::vec2 c = w.reg.get<Division>(d).GetCenterOfMass();
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
        }
        return true;
    }
    const AI& Machine(ecs::entity d) const { return std::get<AI>(w.reg.get<Division>(d).GetAI()); }

    // As an army's AI does: a division standing idle or moving is (re)sent against its enemy, at most
    // once every 200 ticks. A passive red is never sent.
    void OrderAttacks(bool red_passive = false)
    {
        if (tick % 200 != 40) return;
        for (const auto& [own, enemy] : {std::pair{blue, red}, std::pair{red, blue}}) {
            if (red_passive && own == red) continue;
            const Division& division = w.reg.get<Division>(own);
            const DivisionStatus status = division.GetAI().GetStatus();
            if (!division.IsDead() && (status == DivisionStatus::IDLE || status == DivisionStatus::MOVING))
                w.cmds.Push(SimCommandDivisionAttack{own, enemy});
        }
    }

    // Every agent's position, velocity and hit points, and every division's counters and centre, as raw
    // bytes: equal only when bit-identical.
    std::vector<unsigned char> State() const
    {
        std::vector<unsigned char> bytes;
        auto add = [&](const void* p, std::size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        for (ecs::entity d : {blue, red}) {
            const Division& division = w.reg.get<Division>(d);
            const glm::vec2 c = division.GetCenterOfMass();
            const i32 counts[] = {division.GetAliveCount(), division.GetIdleCount(), division.GetInCombatCount(),
                                  division.GetMovingCount(), division.GetInFormationCount()};
            add(&c, sizeof c);
            add(counts, sizeof counts);
            const auto state = Machine(d).m_state.index();
            add(&state, sizeof state);
            for (ecs::entity a : division.GetAgents()) {
                const auto& p = w.reg.get<component::position>(a);
                const auto& body = w.reg.get<component::physics>(a);
                const i32 hp = w.reg.get<component::Health>(a).hp;
                add(&p, sizeof p);
                add(&body.velocity, sizeof body.velocity);
                add(&hp, sizeof hp);
            }
        }
        return bytes;
    }

    SimTestWorld w{200, 200};
    ecs::entity blue;
    ecs::entity red;
    u64 tick = 0;
    systems::AI ai;
    systems::StaticObstacleAvoidance avoidance;
    systems::Physics physics;
    systems::Health health;
    systems::Borders borders;
    systems::Divisions divisions;
};

// Both divisions close their ranks on new fronts, then attack each other; the stronger one wins.
TEST(DivisionBattle, ReFormThenFightUntilOneDivisionIsDead)
{
    MeleeBattle battle;
    const Segment blue_front{{79, 101}, {93, 101}};
    const Segment red_front{{93, 87}, {79, 87}};
    battle.w.cmds.Push(SimCommandDivisionReform{battle.blue, blue_front});
    battle.w.cmds.Push(SimCommandDivisionReform{battle.red, red_front});

    bool reformed = false, charged = false, fought = false;
    while (battle.tick < 6000 && !battle.AllDead(battle.red) && !battle.AllDead(battle.blue)) {
        battle.OrderAttacks();
        battle.Tick();
        ASSERT_TRUE(battle.AllFinite()) << "tick " << battle.tick;
        if (battle.tick == 16) {
            // Both re-forms executed at tick 15: fronts taken, everyone walking to a slot.
            EXPECT_EQ(battle.w.reg.get<Division>(battle.blue).GetFormation().GetSegment().a, blue_front.a);
            EXPECT_EQ(battle.w.reg.get<Division>(battle.red).GetFormation().GetSegment().a, red_front.a);
            reformed = true;
        }
        if (battle.tick < 40) {
            EXPECT_FALSE(battle.AnyoneDead(battle.blue) || battle.AnyoneDead(battle.red));
        }
        for (ecs::entity d : {battle.blue, battle.red}) {
            charged |= std::holds_alternative<AI::S_ENGAGING>(battle.Machine(d).m_state);
            fought |= battle.w.reg.get<Division>(d).GetInCombatCount() > 0;
        }
    }

    EXPECT_TRUE(reformed);
    EXPECT_TRUE(charged);
    EXPECT_TRUE(fought);
    ASSERT_TRUE(battle.AllDead(battle.red)) << "after " << battle.tick << " ticks";
    EXPECT_FALSE(battle.AllDead(battle.blue));
    // The statistics catch up within a round of the division system.
    battle.Tick();
    battle.Tick();
    EXPECT_TRUE(battle.w.reg.get<Division>(battle.red).IsDead());
    EXPECT_FALSE(battle.w.reg.get<Division>(battle.blue).IsDead());
}

// Blue, shot down to two files 1.6 apart, stands amid red's last three, who stand ahead of it and to
// its sides, out of reach of either side's weapons (1.0). A charge onto red's centre, 1 ahead, moved
// blue by less than a step, and it stood idle among them for good, re-sent every 200 ticks; one that
// put its front's midpoint on the nearest red soldier left both files 1.13 from him, still out of
// reach. Blue must fight and bring one of them down.
TEST(DivisionBattle, ARemnantAmidAnEnemyRemnantFightsIt)
{
    MeleeBattle battle({.agents = 2, .team = 0, .front = {{100, 100}, {103.2f, 100}}, .separation = 1.6f,
                        .soldier = {.hp = 400, .damage = 40.0f}},
                       {.agents = 3, .team = 1, .front = {{96, 90}, {99, 90}}});
    const glm::vec2 centre = battle.w.reg.get<Division>(battle.blue).GetCenterOfMass();
    const glm::vec2 ahead_and_beside[] = {{0.0f, -1.5f}, {2.4f, -0.75f}, {-2.4f, -0.75f}}; // blue faces -y
    const std::vector<ecs::entity>& red = battle.w.reg.get<Division>(battle.red).GetAgents();
    for (std::size_t i = 0; i < red.size(); ++i) {
        const glm::vec2 p = centre + ahead_and_beside[i];
        auto& pos = battle.w.reg.get<component::position>(red[i]);
        pos.x = p.x;
        pos.y = p.y;
        battle.w.reg.get<component::AgentAI>(red[i]).SetStandPos(p);
    }
    battle.Settle();

    bool fought = false;
    while (battle.tick < 1500 && !battle.AnyoneDead(battle.red)) {
        battle.OrderAttacks(true);
        battle.Tick();
        fought |= battle.w.reg.get<Division>(battle.blue).GetInCombatCount() > 0;
    }
    EXPECT_TRUE(fought);
    EXPECT_TRUE(battle.AnyoneDead(battle.red)) << "nobody of red killed in " << battle.tick << " ticks";
}

// The parallel parts of a tick (agent AI, avoidance, physics, borders, statistics) write only their own
// entity, and the slot assignment is a pure function: the thread count changes nothing.
TEST(DivisionBattleThreads, MeleeIsBitIdenticalOnOneAndEightThreads)
{
    auto run = [](std::size_t threads) {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        MeleeBattle battle;
        battle.w.cmds.Push(SimCommandDivisionReform{battle.blue, {{79, 101}, {93, 101}}});
        battle.w.cmds.Push(SimCommandDivisionReform{battle.red, {{93, 87}, {79, 87}}});
        std::vector<std::vector<unsigned char>> states;
        for (int i = 0; i < 900; ++i) {
            battle.OrderAttacks();
            battle.Tick();
            if (i % 100 == 99) states.push_back(battle.State());
        }
        EXPECT_TRUE(battle.AnyoneDead(battle.red)) << "the run should reach the melee";
        return states;
    };
    const auto one = run(1);
    const auto eight = run(8);
    ASSERT_EQ(one.size(), eight.size());
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i] == eight[i]) << "differs by tick " << (i + 1) * 100;
}

} // namespace
