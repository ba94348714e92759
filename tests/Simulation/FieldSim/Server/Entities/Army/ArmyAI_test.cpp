#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <variant>
#include <vector>

#include <glm/geometric.hpp>

#include "ArmyFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

TEST(ArmyAIAttackClock, OneTryPerDivisionPer200Ticks)
{
    ArmyAI ai;
    const ecs::entity a = ecs::make_entity(1, 0);
    const ecs::entity b = ecs::make_entity(2, 0);
    // (division, tick, try allowed), in order.
    const std::vector<std::tuple<ecs::entity, u64, bool>> steps = {
        {a, 0, true},   {a, 1, false},   {b, 1, true},   {a, 199, false}, {a, 200, true},
        {a, 399, false}, {b, 200, false}, {b, 201, true}, {a, 400, true},
    };
    for (const auto& [division, tick, allowed] : steps)
        EXPECT_EQ(ai.TakeAttackTry(division, tick), allowed) << ecs::to_integral(division) << " at " << tick;
    EXPECT_EQ(ai.GetLastAttackOrders().at(a), 400u);
    EXPECT_EQ(ai.GetLastAttackOrders().at(b), 201u);
}

TEST(ArmyAIPlanClock, ANewAIHasNeverPlanned)
{
    const ArmyAI ai;
    EXPECT_EQ(ai.GetLastPlanTick(), 0u);
    EXPECT_TRUE(ai.IsPlanDue(0));
    EXPECT_TRUE(ai.IsPlanDue(1));
}

} // namespace

// --- The AI in a battle ---------------------------------------------------------------------------

namespace {

using armytest::SoundBank;
using armytest::Template;

class ArmyAITest : public ::testing::Test {
protected:
    // A division of one soldier standing at `at`.
    ecs::entity Division1(glm::vec2 at, i32 team)
    {
        DivisionBuilder builder = Template(sounds, 1);
        builder.SetTeam(team);
        const ecs::entity d = builder.Build(world.reg, sounds.audio);
        world.reg.get<Division>(d).Deploy(world.reg, Segment(at - glm::vec2(0.5f), at + glm::vec2(0.5f, -0.5f)));
        return d;
    }

    ecs::entity AddArmy(std::vector<ecs::entity> divisions, i32 team, const Segment& front, bool ai = true)
    {
        const ecs::entity e = world.reg.create();
        world.reg.emplace<Army>(e, std::move(divisions), front, glm::vec2(0.0f), team);
        if (ai) world.reg.emplace<ArmyAI>(e);
        return e;
    }

    // A column of `soldiers` soldiers 2 apart, one file wide, its front starting at `front`: its ranks
    // extend towards +y, or towards -y when `ranks_down`.
    ecs::entity Column(glm::vec2 front, i32 team, i32 soldiers, bool ranks_down = false)
    {
        DivisionBuilder builder = Template(sounds, soldiers, 2.0f);
        builder.SetTeam(team);
        const ecs::entity d = builder.Build(world.reg, sounds.audio);
        const Segment segment = ranks_down ? Segment(front + glm::vec2(2, 0), front) : Segment(front, front + glm::vec2(2, 0));
        world.reg.get<Division>(d).Deploy(world.reg, segment);
        return d;
    }

    // The least distance between a living soldier of `a` and one of `b`.
    float SoldierGap(ecs::entity a, ecs::entity b) const
    {
        float gap = std::numeric_limits<float>::max();
        for (const ecs::entity x : world.reg.get<Division>(a).GetAgents()) {
            for (const ecs::entity y : world.reg.get<Division>(b).GetAgents()) {
                if (world.reg.get<component::Health>(x).IsDead() || world.reg.get<component::Health>(y).IsDead()) continue;
                const auto& p = world.reg.get<component::position>(x);
                const auto& q = world.reg.get<component::position>(y);
                gap = std::min(gap, glm::distance(glm::vec2(p.x, p.y), glm::vec2(q.x, q.y)));
            }
        }
        return gap;
    }

    float CentreGap(ecs::entity a, ecs::entity b) const
    {
        return glm::distance(world.reg.get<Division>(a).GetCenterOfMass(), world.reg.get<Division>(b).GetCenterOfMass());
    }

    // One battle-AI tick: every army updated, the agents and divisions trees rebuilt, then every army
    // AI. `before_ai` runs between the trees and the AIs.
    void Tick(u64 tick, const std::function<void()>& before_ai = {})
    {
        SimContext ctx = world.Context(tick);
        for (const ecs::entity e : world.reg.view<Army>()) world.reg.get<Army>(e).Update(ctx);
        world.CollectAndBuildTree();
        armytest::BuildDivisionsTree(world.reg, world.divisions_tree);
        if (before_ai) before_ai();
        for (const ecs::entity e : world.reg.view<Army, ArmyAI>()) world.reg.get<ArmyAI>(e).Update(ctx, e, world.reg.get<Army>(e));
    }

    // Orders pushed so far of one kind, in push order.
    template <class Kind>
    std::vector<Kind> Pushed() const
    {
        std::vector<SimCommandEntry> entries = world.cmds.Snapshot();
        std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
        std::vector<Kind> out;
        for (const SimCommandEntry& entry : entries)
            if (const auto* k = std::get_if<Kind>(&entry.command)) out.push_back(*k);
        return out;
    }

    void SetState(ecs::entity division, DivisionInfantryAI::State state)
    {
        std::get<DivisionInfantryAI>(world.reg.get<Division>(division).GetAI().AsVariant()).m_state = state;
    }

    // Ticks on from tick 2 to 1002, after a plan at tick 1, until the army plans again; the tick of that
    // plan, or 0.
    u64 TickUntilReplanned(ecs::entity army)
    {
        for (u64 t = 2; t <= 1002; ++t) {
            Tick(t);
            if (AI(army).GetLastPlanTick() != 1u) return AI(army).GetLastPlanTick();
        }
        return 0;
    }

    void MakeRanged(ecs::entity division, float range, DivisionArcherAI::State state)
    {
        DivisionArcherAI ranged(range);
        ranged.m_state = state;
        world.reg.get<Division>(division).GetAI() = ranged;
    }

    const ArmyAI& AI(ecs::entity army) const { return world.reg.get<ArmyAI>(army); }

    SoundBank sounds;
    SimTestWorld world;
};

TEST_F(ArmyAITest, PlansWhenIdleAndAtMostOncePer1001Ticks)
{
    const ecs::entity own = Division1({0, 0}, 0);
    const ecs::entity army = AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
    // (tick, the division's state, last plan tick afterwards); with no enemy a plan only records its tick.
    const std::vector<std::tuple<u64, DivisionInfantryAI::State, u64>> steps = {
        {0, DivisionInfantryAI::S_IDLE{}, 0},        // planned at 0 ...
        {1, DivisionInfantryAI::S_IDLE{}, 1},        // ... which counts as never
        {2, DivisionInfantryAI::S_IDLE{}, 1},
        {1001, DivisionInfantryAI::S_MOVING{}, 1},   // 1000 ticks later: not yet
        {1002, DivisionInfantryAI::S_MOVING{}, 1002},
        {3000, DivisionInfantryAI::S_COMBAT{}, 1002}, // due, but the army is busy
        {3001, DivisionInfantryAI::S_ENGAGING{}, 1002},
        {3002, DivisionInfantryAI::S_IDLE{}, 3002},
    };
    for (const auto& [tick, state, planned] : steps) {
        SetState(own, state);
        Tick(tick);
        EXPECT_EQ(AI(army).GetLastPlanTick(), planned) << "tick " << tick;
    }
}

// An army standing idle with no enemy soldier within 30 of its soldiers has nothing to wait for: it
// plans again 201 ticks after its last plan. One with a division on the march, or an enemy within
// reach of a division (whom its attack tries go for), keeps to the plan every 1,001 ticks.
TEST_F(ArmyAITest, PlansAgainSoonWhileTheWholeArmyStandsIdleOutOfReach)
{
    struct Case {
        const char* what;
        DivisionInfantryAI::State second; // the state of its second division
        glm::vec2 enemy;                  // a lone enemy soldier
        u64 replanned;                    // the tick of its second plan
    };
    // Our two soldiers stand at (0, 0) and (10, 0), the enemy army's other soldier 100 off.
    const std::vector<Case> cases = {
        {"idle out of reach", DivisionInfantryAI::S_IDLE{}, {0, -31}, 202},
        {"one on the march", DivisionInfantryAI::S_MOVING{}, {0, -31}, 1002},
        {"an enemy soldier within 30", DivisionInfantryAI::S_IDLE{}, {0, -29}, 1002},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const ecs::entity second = Division1({10, 0}, 0);
        const ecs::entity army = AddArmy({Division1({0, 0}, 0), second}, 0, Segment({0, 0}, {10, 0}));
        AddArmy({Division1({5, -100}, 1), Division1(c.enemy, 1)}, 1, Segment({5, -100}, {6, -100}), false);
        Tick(1);
        ASSERT_EQ(AI(army).GetLastPlanTick(), 1u) << c.what;
        SetState(second, c.second);
        EXPECT_EQ(TickUntilReplanned(army), c.replanned) << c.what;
    }
}

// With the enemy gone off to the side and out of reach, the army turns and marches at once: its new
// front faces him, its midpoint on him. So it does when it stands idle (201 ticks after its last
// plan), when the plan comes due on its 1,001 ticks with a division still on the march, and when its
// divisions, busy past those ticks, fall idle together. With the enemy within 30 of a soldier of
// ours, the plan turns it where it stands.
TEST_F(ArmyAITest, TurnsAndMarchesAtOnceWhileTheArmyStandsOutOfReach)
{
    struct Case {
        const char* what;
        DivisionInfantryAI::State second;
        glm::vec2 enemy;    // where the enemy soldier stands after the first plan
        u64 replanned;
        glm::vec2 midpoint; // of the front after the second plan
        u64 busy_until = 0; // when not 0, both divisions fight until then, and then stand idle
    };
    // Our two soldiers at (0, 0) and (10, 0): centre (5, 0). The enemy soldier stands ahead at first,
    // and then at the side.
    const std::vector<Case> cases = {
        {"idle out of reach", DivisionInfantryAI::S_IDLE{}, {100, 0}, 202, {100, 0}},
        {"one on the march, out of reach", DivisionInfantryAI::S_MOVING{}, {100, 0}, 1002, {100, 0}},
        {"idle out of reach after a long fight", DivisionInfantryAI::S_IDLE{}, {100, 0}, 1201, {100, 0}, 1200},
        {"one on the march, the enemy within 30", DivisionInfantryAI::S_MOVING{}, {35, 0}, 1002, {5, 0}},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const ecs::entity second = Division1({10, 0}, 0);
        const ecs::entity army = AddArmy({Division1({0, 0}, 0), second}, 0, Segment({0, 0}, {10, 0}));
        const ecs::entity enemy = Division1({5, -100}, 1);
        AddArmy({enemy}, 1, Segment({5, -100}, {6, -100}), false);
        Tick(1); // an advance onto the enemy ahead
        ASSERT_NEAR(world.reg.get<Army>(army).GetFront().Midpoint().y, -100.0f, 1e-4f) << c.what;
        const ecs::entity soldier = world.reg.get<Division>(enemy).GetAgents().front();
        world.reg.get<component::position>(soldier) = component::position{c.enemy.x, c.enemy.y, 0};
        world.reg.get<Division>(enemy).UpdateStats(world.reg);
        if (c.busy_until != 0) {
            const ecs::entity first = world.reg.get<Army>(army).GetDivisions().front();
            for (const ecs::entity d : {first, second}) SetState(d, DivisionInfantryAI::S_COMBAT{});
            for (u64 t = 2; t <= c.busy_until; ++t) Tick(t);
            ASSERT_EQ(AI(army).GetLastPlanTick(), 1u) << c.what << ": a busy army makes no plan";
            for (const ecs::entity d : {first, second}) SetState(d, DivisionInfantryAI::S_IDLE{});
            Tick(c.busy_until + 1);
            EXPECT_EQ(AI(army).GetLastPlanTick(), c.replanned) << c.what;
        } else {
            SetState(second, c.second);
            EXPECT_EQ(TickUntilReplanned(army), c.replanned) << c.what;
        }
        const Segment& front = world.reg.get<Army>(army).GetFront();
        EXPECT_NEAR(front.Midpoint().x, c.midpoint.x, 1e-4f) << c.what;
        EXPECT_NEAR(front.Midpoint().y, c.midpoint.y, 1e-4f) << c.what;
        EXPECT_NEAR(front.Normal().x, -1.0f, 1e-5f) << c.what << ": its ranks extend away from the enemy";
    }
}

// A division fighting, or on its way to a fight, holds neither the plan nor the others back: the plan
// moves the free divisions and leaves the busy ones to their fight.
TEST_F(ArmyAITest, PlansForTheFreeDivisionsWhileOthersFight)
{
    using S = DivisionInfantryAI;
    struct Case {
        const char* what;
        S::State fighting; // the first division
        S::State other;    // the second
        bool other_dead;
        bool plans;
    };
    const std::vector<Case> cases = {
        {"one fights, one idle", S::S_COMBAT{}, S::S_IDLE{}, false, true},
        {"one charges, one moving", S::S_ENGAGING{}, S::S_MOVING{}, false, true},
        {"both fight", S::S_COMBAT{}, S::S_COMBAT{}, false, false},
        {"one fights, the idle one is dead", S::S_COMBAT{}, S::S_IDLE{}, true, false},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const ecs::entity busy = Division1({0, 0}, 0);
        const ecs::entity other = Division1({10, 0}, 0);
        const ecs::entity army = AddArmy({busy, other}, 0, Segment({0, 0}, {10, 0}));
        AddArmy({Division1({5, -100}, 1)}, 1, Segment({5, -100}, {6, -100}), false);
        SetState(busy, c.fighting);
        SetState(other, c.other);
        if (c.other_dead) world.reg.get<component::Health>(world.reg.get<Division>(other).GetAgents()[0]).hp = 0;
        world.reg.get<Division>(other).UpdateStats(world.reg);
        const std::size_t before = Pushed<SimCommandDivisionReform>().size();
        Tick(2000);
        EXPECT_EQ(AI(army).GetLastPlanTick(), c.plans ? 2000u : 0u) << c.what;
        const std::vector<SimCommandDivisionReform> reforms = Pushed<SimCommandDivisionReform>();
        ASSERT_EQ(reforms.size(), before + (c.plans ? 1 : 0)) << c.what;
        if (c.plans) {
            EXPECT_EQ(reforms.back().id, other) << c.what << ": only the free division moves";
        }
    }
}

TEST_F(ArmyAITest, AdvancesOnAnEnemyAheadAndTurnsToOneAtTheSideOrBehind)
{
    struct Case {
        const char* what;
        glm::vec2 enemy;
        Segment front; // the army's front after planning
    };
    // Two soldiers at (0, 0) and (10, 0) on a front along +x: centre (5, 0), ranks along +y. Turning
    // gives a front as wide as two soldiers need (0.5) through the centre, ranks away from the enemy.
    const std::vector<Case> cases = {
        {"ahead", {5, -100}, Segment({0, -100}, {10, -100})},
        {"behind", {5, 100}, Segment({}, {})},
        {"ahead within cos 0.8", {65, -100}, Segment({60, -100}, {70, -100})},
        {"at the side", {100, 0}, Segment({5, -0.25f}, {5, 0.25f})},
        {"off the diagonal", {-95, -80}, Segment({}, {})},
    };
    for (const Case& c : cases) {
        SimTestWorld& w = world;
        w.reg = ecs::registry();
        ReserveSimulationStorages(w.reg);
        const ecs::entity army = AddArmy({Division1({0, 0}, 0), Division1({10, 0}, 0)}, 0, Segment({0, 0}, {10, 0}));
        AddArmy({Division1(c.enemy, 1)}, 1, Segment(c.enemy, c.enemy + glm::vec2(1, 0)), false);
        const std::size_t before = Pushed<SimCommandDivisionReform>().size();
        Tick(7);
        EXPECT_EQ(AI(army).GetLastPlanTick(), 7u) << c.what;
        EXPECT_EQ(Pushed<SimCommandDivisionReform>().size(), before + 2) << c.what;
        const Army& a = w.reg.get<Army>(army);
        if (c.front.LengthSquared() == 0.0f) {
            // Turning: a front through the centre whose ranks extend away from the enemy.
            const Segment expected = a.GetFacingSegment(c.enemy, Army::FrontWidthFor(2));
            EXPECT_EQ(a.GetFront().a, expected.a) << c.what;
            EXPECT_EQ(a.GetFront().b, expected.b) << c.what;
            EXPECT_NEAR(a.GetFront().Midpoint().x, 5.0f, 1e-5f);
            // Facing it: the enemy lies against the ranks' direction.
            EXPECT_LT(glm::dot(a.GetFront().Normal(), c.enemy - a.GetFront().Midpoint()), 0.0f) << c.what;
            continue;
        }
        EXPECT_NEAR(a.GetFront().a.x, c.front.a.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.GetFront().a.y, c.front.a.y, 1e-4f) << c.what;
        EXPECT_NEAR(a.GetFront().b.x, c.front.b.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.GetFront().b.y, c.front.b.y, 1e-4f) << c.what;
    }
}

// The army marches onto the enemy army's centre while some enemy division stands within 20 of it;
// when none does (the enemy is scattered into remnants, the dead do not count), onto the enemy
// division nearest to its own centre.
TEST_F(ArmyAITest, AdvancesOntoTheNearestRemnantOfAScatteredEnemy)
{
    struct Case {
        const char* what;
        std::vector<glm::vec2> enemies;
        int dead;         // index of an enemy division wiped out, or -1
        glm::vec2 target; // the midpoint of the army's front after planning
    };
    // Our two soldiers at (0, 0) and (10, 0): centre (5, 0), facing -y.
    const std::vector<Case> cases = {
        {"compact: onto its centre", {{-5, -100}, {15, -100}}, -1, {5, -100}},
        {"scattered: onto the nearer to the left", {{-40, -100}, {60, -100}}, -1, {-40, -100}},
        {"scattered: onto the nearer to the right", {{-60, -100}, {40, -100}}, -1, {40, -100}},
        {"the dead at its centre do not count", {{-40, -100}, {10, -100}, {60, -100}}, 1, {-40, -100}},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const ecs::entity army = AddArmy({Division1({0, 0}, 0), Division1({10, 0}, 0)}, 0, Segment({0, 0}, {10, 0}));
        std::vector<ecs::entity> enemies;
        for (const glm::vec2 at : c.enemies) enemies.push_back(Division1(at, 1));
        if (c.dead >= 0) armytest::Wipe(world.reg, enemies[static_cast<std::size_t>(c.dead)]);
        AddArmy(enemies, 1, Segment(c.enemies.front(), c.enemies.back()), false);
        Tick(7);
        const Army& a = world.reg.get<Army>(army);
        EXPECT_EQ(AI(army).GetLastPlanTick(), 7u) << c.what;
        EXPECT_NEAR(a.GetFront().Midpoint().x, c.target.x, 1e-4f) << c.what;
        EXPECT_NEAR(a.GetFront().Midpoint().y, c.target.y, 1e-4f) << c.what;
        EXPECT_NEAR(a.GetFront().Normal().y, 1.0f, 1e-6f) << c.what << ": still facing -y, an advance and no turn";
    }
}

TEST_F(ArmyAITest, SendsEachIdleDivisionAgainstTheNearestEnemyWithin20)
{
    struct Placed {
        glm::vec2 at;
        i32 team;
        bool dies_after_the_tree = false;
    };
    struct Case {
        const char* what;
        DivisionInfantryAI::State own_state;
        std::vector<Placed> others;
        int target; // index into others, or -1 for no order
    };
    const std::vector<Case> cases = {
        {"exactly 20 away", DivisionInfantryAI::S_MOVING{}, {{{20, 0}, 1}}, -1}, // idle, it would see the soldier
        {"just inside", DivisionInfantryAI::S_IDLE{}, {{{19.5f, 0}, 1}}, 0},
        {"the nearer of two", DivisionInfantryAI::S_MOVING{}, {{{0, 10}, 1}, {{-5, 0}, 2}}, 1},
        {"friends are no target", DivisionInfantryAI::S_IDLE{}, {{{3, 0}, 0}, {{15, 0}, 1}}, 1},
        {"the dead are no target", DivisionInfantryAI::S_IDLE{}, {{{3, 0}, 1, true}, {{0, 12}, 1}}, 1},
        {"busy divisions get no order", DivisionInfantryAI::S_ENGAGING{}, {{{3, 0}, 1}}, -1},
        {"nor fighting ones", DivisionInfantryAI::S_COMBAT{}, {{{3, 0}, 1}}, -1},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const std::size_t before = Pushed<SimCommandDivisionAttack>().size();
        const ecs::entity own = Division1({0, 0}, 0);
        AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
        std::vector<ecs::entity> others;
        for (const Placed& p : c.others) others.push_back(Division1(p.at, p.team));
        SetState(own, c.own_state);
        Tick(1); // an idle army plans first (no enemy army: nothing to order)
        Tick(2, [&] {
            for (std::size_t i = 0; i < c.others.size(); ++i)
                if (c.others[i].dies_after_the_tree) armytest::Wipe(world.reg, others[i]);
        });
        const std::vector<SimCommandDivisionAttack> attacks = Pushed<SimCommandDivisionAttack>();
        if (c.target < 0) {
            EXPECT_EQ(attacks.size(), before) << c.what;
            continue;
        }
        ASSERT_EQ(attacks.size(), before + 1) << c.what;
        EXPECT_EQ(attacks.back().id, own) << c.what;
        EXPECT_EQ(attacks.back().target, others[static_cast<std::size_t>(c.target)]) << c.what;
    }
}

// In an army left with ranged divisions only, a ranged division on the march is sent against the
// nearest enemy division whose centre lies within its weapon's range, or else against the division of
// an enemy soldier within that range of its own: the first ranks of a deep column stand within reach
// while its centre lies beyond. One beside living infantry keeps to the 20 of every division on the
// march.
TEST_F(ArmyAITest, SendsARangedDivisionOnTheMarchAgainstAnEnemyWithinItsRangeWhenOnlyRangedAreLeft)
{
    constexpr float RANGE = 30.0f;
    struct Case {
        const char* what;
        float enemy; // the distance of the enemy's nearest soldier from ours
        bool infantry_beside;
        bool infantry_dead;
        bool ordered;
        i32 column = 0; // when not 0, the enemy is a column of this many soldiers, ranks away from ours
    };
    const std::vector<Case> cases = {
        {"within its range", 29.5f, false, false, true},
        {"exactly at its range", 30.0f, false, false, false},
        {"beside living infantry", 25.0f, true, false, false},
        {"beside dead infantry", 25.0f, true, true, true},
        {"a column's first rank within its range", 28.0f, false, false, true, 10},
        {"a column's first rank out of its range", 30.5f, false, false, false, 10},
        {"a column's first rank within its range, beside living infantry", 25.0f, true, false, false, 10},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const std::size_t before = Pushed<SimCommandDivisionAttack>().size();
        const ecs::entity own = Division1({0, 0}, 0);
        MakeRanged(own, RANGE, DivisionArcherAI::State::MOVING);
        std::vector<ecs::entity> divisions = {own};
        if (c.infantry_beside) {
            divisions.push_back(Division1({-100, 0}, 0));
            if (c.infantry_dead) armytest::Wipe(world.reg, divisions.back());
        }
        AddArmy(divisions, 0, Segment({-1, 0}, {1, 0}));
        // A column's one file stands about 1 off its front's start, on both axes.
        const ecs::entity enemy = c.column == 0 ? Division1({c.enemy, 0}, 1) : Column({0, c.enemy - 1.0f}, 1, c.column);
        if (c.column != 0) {
            ASSERT_NEAR(SoldierGap(own, enemy), c.enemy, 0.05f) << c.what;
            ASSERT_GT(CentreGap(own, enemy), RANGE) << c.what;
        }
        Tick(1); // an army plans first (no enemy army: nothing to order)
        Tick(2);
        const std::vector<SimCommandDivisionAttack> attacks = Pushed<SimCommandDivisionAttack>();
        if (!c.ordered) {
            EXPECT_EQ(attacks.size(), before) << c.what;
            continue;
        }
        ASSERT_EQ(attacks.size(), before + 1) << c.what;
        EXPECT_EQ(attacks.back().id, own) << c.what;
        EXPECT_EQ(attacks.back().target, enemy) << c.what;
    }
}

// A division's centre says little about where its soldiers stand: two columns 20 deep, front to
// front, have their centres more than 20 apart while their first ranks nearly touch. An idle division
// with no enemy centre within 20 goes for the division of the enemy soldier nearest to any of its
// own soldiers, when that soldier stands within 30 of one of them.
TEST_F(ArmyAITest, SendsAnIdleDivisionAgainstTheDivisionOfTheNearestEnemySoldierWithin30)
{
    // Our column: 10 soldiers 2 apart from y = 0 towards +y (centre about 10 deep). Enemy columns
    // stand in front of it, ranks towards -y, or beside it, ranks towards +y.
    struct Placed {
        glm::vec2 front;
        i32 team;
        bool ranks_down;
        bool dies_after_the_tree = false;
    };
    struct Case {
        const char* what;
        DivisionInfantryAI::State own_state;
        std::vector<Placed> others;
        int target; // index into others, or -1 for no order
    };
    const std::vector<Case> cases = {
        {"front to front, 8 apart", DivisionInfantryAI::S_IDLE{}, {{{0, -8}, 1, true}}, 0},
        {"on the march it keeps to the plan", DivisionInfantryAI::S_MOVING{}, {{{0, -4}, 1, true}}, -1},
        {"first soldiers 29 apart", DivisionInfantryAI::S_IDLE{}, {{{0, -27}, 1, true}}, 0},
        {"first soldiers 31 apart", DivisionInfantryAI::S_IDLE{}, {{{0, -29}, 1, true}}, -1},
        {"the division of the nearer soldier", DivisionInfantryAI::S_IDLE{}, {{{0, -14}, 1, true}, {{6, 22}, 1, false}}, 1},
        {"friends are no target", DivisionInfantryAI::S_IDLE{}, {{{0, -4}, 0, true}, {{0, -14}, 1, true}}, 1},
        {"the dead are no target", DivisionInfantryAI::S_IDLE{}, {{{0, -4}, 1, true, true}, {{0, -14}, 1, true}}, 1},
        {"busy divisions get no order", DivisionInfantryAI::S_FACING_TARGET{}, {{{0, -8}, 1, true}}, -1},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const std::size_t before = Pushed<SimCommandDivisionAttack>().size();
        const ecs::entity own = Column({0, 0}, 0, 10);
        AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
        std::vector<ecs::entity> others;
        for (const Placed& p : c.others) {
            others.push_back(Column(p.front, p.team, 10, p.ranks_down));
            ASSERT_GT(CentreGap(own, others.back()), ArmyAI::ATTACK_RADIUS) << c.what << ": no centre within reach";
        }
        SetState(own, c.own_state);
        Tick(1); // an idle army plans first (no enemy army: nothing to order)
        Tick(2, [&] {
            for (std::size_t i = 0; i < c.others.size(); ++i)
                if (c.others[i].dies_after_the_tree) armytest::Wipe(world.reg, others[i]);
        });
        const std::vector<SimCommandDivisionAttack> attacks = Pushed<SimCommandDivisionAttack>();
        if (c.target < 0) {
            EXPECT_EQ(attacks.size(), before) << c.what;
            continue;
        }
        ASSERT_LT(SoldierGap(own, others[static_cast<std::size_t>(c.target)]), ArmyAI::IDLE_REACH) << c.what;
        ASSERT_EQ(attacks.size(), before + 1) << c.what;
        EXPECT_EQ(attacks.back().id, own) << c.what;
        EXPECT_EQ(attacks.back().target, others[static_cast<std::size_t>(c.target)]) << c.what;
    }
}

// The look spares the walks its soldiers' boxes rule out, and only those: an enemy column set all round
// ours, near and just beyond the reach, is the target exactly when one of its soldiers stands within
// IDLE_REACH of one of ours.
TEST_F(ArmyAITest, AnIdleDivisionFindsEveryEnemySoldierWithinReachAllRound)
{
    int ordered = 0, left = 0;
    for (int heading = 0; heading < 16; ++heading) {
        const float angle = static_cast<float>(heading) * 0.3927f; // 22.5 degrees
        for (const float distance : {33.0f, 37.0f, 38.5f, 40.0f, 44.0f}) {
            world.reg = ecs::registry();
            ReserveSimulationStorages(world.reg);
            const std::size_t before = Pushed<SimCommandDivisionAttack>().size();
            const ecs::entity own = Column({0, 0}, 0, 10);
            AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
            const glm::vec2 at = world.reg.get<Division>(own).GetCenterOfMass() +
                                 distance * glm::vec2(std::cos(angle), std::sin(angle));
            const ecs::entity other = Column(at, 1, 10, heading % 2 == 0);
            const float gap = SoldierGap(own, other);
            if (CentreGap(own, other) < ArmyAI::ATTACK_RADIUS || std::abs(gap - ArmyAI::IDLE_REACH) < 1e-3f) continue;
            Tick(1);
            Tick(2);
            const bool within = gap < ArmyAI::IDLE_REACH;
            (within ? ordered : left) += 1;
            const std::vector<SimCommandDivisionAttack> attacks = Pushed<SimCommandDivisionAttack>();
            ASSERT_EQ(attacks.size(), before + (within ? 1 : 0)) << "heading " << heading << ", gap " << gap;
            if (within) {
                EXPECT_EQ(attacks.back().target, other) << "heading " << heading << ", gap " << gap;
            }
        }
    }
    // Both sides of the reach were tried, often.
    EXPECT_GT(ordered, 15);
    EXPECT_GT(left, 15);
}

// The centre rule comes first: an enemy division whose centre lies within 20 is the target even when
// another enemy's soldier stands nearer.
TEST_F(ArmyAITest, AnEnemyCentreWithin20GoesBeforeANearerSoldier)
{
    const ecs::entity own = Column({0, 0}, 0, 10);
    AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
    const ecs::entity near_soldier = Column({0, -3}, 1, 10, true);
    const ecs::entity near_centre = Division1({15, 10}, 1);
    ASSERT_GT(CentreGap(own, near_soldier), ArmyAI::ATTACK_RADIUS);
    ASSERT_LT(CentreGap(own, near_centre), ArmyAI::ATTACK_RADIUS);
    ASSERT_LT(SoldierGap(own, near_soldier), SoldierGap(own, near_centre));
    Tick(1);
    Tick(2);
    const std::vector<SimCommandDivisionAttack> attacks = Pushed<SimCommandDivisionAttack>();
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(attacks.back().target, near_centre);
}

// A division on the march or busy with its target (turning to it, charging) whose soldiers have stood
// beside an enemy without a blow, at every look for 300 ticks while it stayed so, is sent against the
// division of the nearest enemy soldier, its own target included (its machine then charges him); one
// that fights, or has nobody within 10, is left to its machine.
TEST_F(ArmyAITest, SendsADivisionStalledBesideTheEnemyAgainstTheNearestEnemySoldier)
{
    struct Case {
        const char* what;
        DivisionInfantryAI::State own_state;
        float enemy_front; // y of the enemy column's front, its ranks towards -y
        bool one_fights;
        u64 ordered_at; // 0: no order by tick 1,000
        bool beside_its_target = false;
        u64 combat_from = 0, combat_until = 0; // in S_COMBAT over [from, until), when from > 0
    };
    const std::vector<Case> cases = {
        {"charging beside the enemy", DivisionInfantryAI::S_ENGAGING{}, -4.0f, false, 301},
        {"turning beside the enemy", DivisionInfantryAI::S_FACING_TARGET{}, -4.0f, false, 301},
        // A free division: its army plans in its first tick and looks from the next.
        {"marching into the enemy", DivisionInfantryAI::S_MOVING{}, -4.0f, false, 302},
        {"marching, nobody within 10", DivisionInfantryAI::S_MOVING{}, -12.0f, false, 0},
        {"one of its soldiers fights", DivisionInfantryAI::S_ENGAGING{}, -4.0f, true, 0},
        {"nobody within 10", DivisionInfantryAI::S_ENGAGING{}, -12.0f, false, 0},
        {"beside its own target", DivisionInfantryAI::S_ENGAGING{}, -4.0f, false, 301, true},
        {"the watch starts again after a fight", DivisionInfantryAI::S_FACING_TARGET{}, -4.0f, false, 700, false, 200, 400},
    };
    for (const Case& c : cases) {
        world.reg = ecs::registry();
        ReserveSimulationStorages(world.reg);
        const std::size_t before = Pushed<SimCommandDivisionAttack>().size();
        const ecs::entity own = Column({0, 0}, 0, 10);
        AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
        const ecs::entity enemy = Column({0, c.enemy_front}, 1, 10, true);
        SetState(own, c.own_state);
        if (c.one_fights) {
            const ecs::entity soldier = world.reg.get<Division>(own).GetAgents().front();
            const ecs::entity foe = world.reg.get<Division>(enemy).GetAgents().front();
            world.reg.get<component::AgentAI>(soldier).m_tasks.push_back(
                std::make_unique<AITask::MeleeCombat>(1, foe, glm::vec2(0.0f)));
        }
        if (c.beside_its_target) std::get<DivisionInfantryAI>(world.reg.get<Division>(own).GetAI().AsVariant()).m_target = enemy;
        world.reg.get<Division>(own).UpdateStats(world.reg);
        u64 ordered = 0;
        for (u64 t = 1; t <= 1000 && ordered == 0; ++t) {
            if (c.combat_from > 0 && t == c.combat_from) SetState(own, DivisionInfantryAI::S_COMBAT{});
            if (c.combat_from > 0 && t == c.combat_until) SetState(own, c.own_state);
            Tick(t);
            if (Pushed<SimCommandDivisionAttack>().size() > before) ordered = t;
        }
        EXPECT_EQ(ordered, c.ordered_at) << c.what;
        if (ordered != 0) {
            EXPECT_EQ(Pushed<SimCommandDivisionAttack>().back().id, own) << c.what;
            EXPECT_EQ(Pushed<SimCommandDivisionAttack>().back().target, enemy) << c.what;
        }
    }
}

TEST_F(ArmyAITest, ADivisionThatFoundNoTargetWaits200Ticks)
{
    const ecs::entity own = Division1({0, 0}, 0);
    const ecs::entity army = AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
    Tick(1); // plans
    Tick(2); // tries: nothing within reach
    EXPECT_EQ(AI(army).GetLastAttackOrders().at(own), 2u);
    Division1({5, 0}, 1);
    for (u64 t = 3; t <= 201; ++t) Tick(t);
    EXPECT_TRUE(Pushed<SimCommandDivisionAttack>().empty());
    Tick(202);
    EXPECT_EQ(Pushed<SimCommandDivisionAttack>().size(), 1u);
    // The order does not run here, so the division stays idle and tries again 200 ticks later.
    for (u64 t = 203; t <= 401; ++t) Tick(t);
    EXPECT_EQ(Pushed<SimCommandDivisionAttack>().size(), 1u);
    Tick(402);
    EXPECT_EQ(Pushed<SimCommandDivisionAttack>().size(), 2u);
}

TEST_F(ArmyAITest, ADeadArmyDoesNothing)
{
    const ecs::entity own = Division1({0, 0}, 0);
    const ecs::entity army = AddArmy({own}, 0, Segment({-1, 0}, {1, 0}));
    Division1({3, 0}, 1);
    AddArmy({Division1({0, 50}, 1)}, 1, Segment({0, 50}, {1, 50}), false);
    armytest::Wipe(world.reg, own);
    for (u64 t = 1; t <= 3; ++t) Tick(t);
    EXPECT_TRUE(world.reg.get<Army>(army).IsDead());
    EXPECT_EQ(AI(army).GetLastPlanTick(), 0u);
    EXPECT_TRUE(AI(army).GetLastAttackOrders().empty());
    EXPECT_TRUE(world.cmds.Snapshot().empty());
}

} // namespace
