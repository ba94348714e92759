#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionInfantryAI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

using namespace divtest;
using InfantryAI = DivisionInfantryAI;

DivisionInfantryAI& Machine(ecs::registry& reg, ecs::entity division)
{
    return std::get<DivisionInfantryAI>(reg.get<Division>(division).GetAI());
}

// An infantry division of `agents` soldiers and an enemy division it can be told to attack.
struct InfantryWorld {
    explicit InfantryWorld(i32 agents = 10)
    {
        own = MakeDivision(w.reg, {.agents = agents, .front = {{0, 0}, {10, 0}}});
        enemy = MakeDivision(w.reg, {.agents = 4, .team = 1, .front = {{0, -30}, {4, -30}}});
    }
    InfantryAI& ai() { return Machine(w.reg, own); }
    Division& division() { return w.reg.get<Division>(own); }
    void Step(u64 tick = 0)
    {
        SimContext ctx = w.Context(tick);
        division().GetAI().Step(ctx, own);
    }
    void Order(const SimCommand& cmd)
    {
        SimContext ctx = w.Context();
        division().GetAI().OnCommand(ctx, own, cmd);
    }
    void KillEnemy()
    {
        for (ecs::entity a : w.reg.get<Division>(enemy).GetAgents()) Kill(w.reg, a);
        w.reg.get<Division>(enemy).UpdateStats(w.reg);
    }

    SimTestWorld w;
    ecs::entity own;
    ecs::entity enemy;
};

InfantryAI::State StateOf(std::size_t index)
{
    const InfantryAI::State all[] = {InfantryAI::S_IDLE{}, InfantryAI::S_MOVING{}, InfantryAI::S_FACING_TARGET{}, InfantryAI::S_ENGAGING{}, InfantryAI::S_COMBAT{}};
    return all[index];
}

InfantryAI::Event EventOf(std::size_t index)
{
    const InfantryAI::Event all[] = {InfantryAI::E_NOP{},        InfantryAI::E_TIMEOUT{},     InfantryAI::E_REFORM{},  InfantryAI::E_ARRIVED{},
                             InfantryAI::E_ENGAGED{},    InfantryAI::E_DISENGAGED{},  InfantryAI::E_DEAD_TARGET{}, InfantryAI::E_GOTO_CMD{},
                             InfantryAI::E_REFORM_CMD{}, InfantryAI::E_ATTACK_CMD{}};
    return all[index];
}

// --- The transition table -------------------------------------------------------------------------

// Every cell, reached by leaving its event pending. Codes: the new state's initial (I, M, F, E, C);
// "w" a warned cell (→ S_IDLE); "+r" pushes a re-form on the current front, "+g" the charge onto the
// target's centre, "+s" a charge onto one of its soldiers; "x" forgets the target.
TEST(DivisionInfantryAI, TransitionTable)
{
    //                       TIMEOUT REFORM  ARRIVED ENGAGED DISENG  DEAD    GOTO  REFORM_CMD ATTACK_CMD
    const char* table[5][9] = {
        /* S_IDLE          */ {"w", "M+r", "w", "w", "w", "Ix", "M", "M", "F"},
        /* S_MOVING        */ {"w", "w", "I", "w", "w", "Ix", "M", "M", "F"},
        /* S_FACING_TARGET */ {"E+g", "w", "E+g", "w", "w", "Mx", "M", "M", "F"},
        /* S_ENGAGING      */ {"E+s", "w", "C", "w", "w", "Mx", "M", "M", "F"},
        /* S_COMBAT        */ {"w", "w", "w", "w", "I", "Ix", "M", "M", "F"},
    };
    const std::string initials = "IMFEC";
    for (std::size_t s = 0; s < 5; ++s) {
        for (std::size_t e = 1; e < 10; ++e) {
            const std::string code = table[s][e - 1];
            const InfantryAI::Event event = EventOf(e);
            SCOPED_TRACE(std::string(InfantryAI::StateName(StateOf(s))) + " on " + InfantryAI::EventName(event) + ": " + code);
            InfantryWorld world;
            InfantryAI& ai = world.ai();
            ai.m_state = StateOf(s);
            ai.m_target = world.enemy;
            ai.m_pending_event = event;

            LogCapture log;
            world.Step();

            const bool warned = code == "w";
            EXPECT_EQ(log.Contains("MOD WARN: "), warned) << log.Text();
            if (warned) {
                EXPECT_TRUE(log.Contains(std::string("Unhandled case {") + InfantryAI::StateName(StateOf(s)) + ", " +
                                         InfantryAI::EventName(event) + "}\n"))
                    << log.Text();
            }
            const std::size_t next = warned ? 0 : initials.find(code[0]);
            EXPECT_EQ(ai.m_state.index(), next);
            EXPECT_EQ(ai.m_last_event.index(), e);
            EXPECT_TRUE(std::holds_alternative<InfantryAI::E_NOP>(ai.m_pending_event));
            EXPECT_EQ(ecs::is_null(ai.m_target), code.find('x') != std::string::npos);

            const std::vector<SimCommand> pushed = Pushed(world.w);
            if (code.find("+r") != std::string::npos) {
                ASSERT_EQ(pushed.size(), 1u);
                const auto& reform = std::get<SimCommandDivisionReform>(pushed[0]);
                EXPECT_EQ(reform.id, world.own);
                EXPECT_EQ(reform.formation.a, world.division().GetFormation().GetSegment().a);
                EXPECT_EQ(reform.formation.b, world.division().GetFormation().GetSegment().b);
            } else if (code.find("+g") != std::string::npos) {
                ASSERT_EQ(pushed.size(), 1u);
                const auto& charge = std::get<SimCommandDivisionGoto>(pushed[0]);
                EXPECT_EQ(charge.id, world.own);
                EXPECT_EQ(charge.goal, world.w.reg.get<Division>(world.enemy).GetCenterOfMass());
                EXPECT_EQ(charge.target, world.enemy);
            } else if (code.find("+s") != std::string::npos) {
                ASSERT_EQ(pushed.size(), 1u);
                const auto& charge = std::get<SimCommandDivisionGoto>(pushed[0]);
                EXPECT_EQ(charge.id, world.own);
                EXPECT_EQ(charge.target, world.enemy);
                // Half a spacing beyond the soldier nearest to the division: (3.5, -29.5) of the four
                // at x = 0.5 … 3.5 in the rank at y = -29.5, the division's centre at (5, 0.5).
                EXPECT_NEAR(charge.goal.x, 3.5f, 1e-4f);
                EXPECT_NEAR(charge.goal.y, -30.0f, 1e-4f);
            } else {
                EXPECT_TRUE(pushed.empty());
            }
        }
    }
}

// Where a charge goes: onto the target's centre of mass, unless nobody stands there (a target
// scattered into remnants) or the division already stands there, amid the target's last soldiers but
// out of their reach. Either way a charge onto that centre reaches no one and the division stands idle
// between the remnants: it goes for the target's living soldier nearest to it instead, half a
// spacing beyond him, so that its first rank (half a spacing behind its front) stands on his line.
// The target's soldiers stand at offsets from the division's centre.
TEST(DivisionInfantryAI, AChargeGoesWhereItReachesTheTarget)
{
    constexpr i32 CENTRE = -1;
    const glm::vec2 half_spacing_ahead{0.0f, -0.5f}; // the division's ranks extend towards +y, 1 apart
    struct Case {
        const char* name;
        std::vector<glm::vec2> soldiers; // of the target
        i32 goal;                        // index of the soldier charged at, or CENTRE
    };
    const Case cases[] = {
        {"formed ranks ahead", {{-1.5f, -30.0f}, {-0.5f, -30.0f}, {0.5f, -30.0f}, {1.5f, -30.0f}}, CENTRE},
        {"two survivors 35 either side of an empty centre", {{25.0f, -30.0f}, {-45.0f, -30.0f}}, 0},
        {"a remnant around the division, out of its reach", {{0.0f, -1.7f}, {1.5f, 0.0f}, {-2.0f, 0.0f}, {0.0f, 2.2f}}, 1},
        {"a remnant beside the division, none at its centre", {{7.5f, 0.0f}, {10.5f, 0.0f}}, CENTRE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfantryWorld world(1);
        world.division().UpdateStats(world.w.reg);
        const glm::vec2 own = world.division().GetCenterOfMass();
        world.enemy = MakeDivision(world.w.reg, {.agents = static_cast<i32>(c.soldiers.size()), .team = 1, .front = {{0, -30}, {4, -30}}});
        Division& enemy = world.w.reg.get<Division>(world.enemy);
        for (std::size_t i = 0; i < c.soldiers.size(); ++i) {
            auto& pos = world.w.reg.get<component::position>(enemy.GetAgents()[i]);
            pos.x = own.x + c.soldiers[i].x;
            pos.y = own.y + c.soldiers[i].y;
        }
        enemy.UpdateStats(world.w.reg);

        InfantryAI& ai = world.ai();
        ai.m_state = InfantryAI::S_FACING_TARGET{};
        ai.m_target = world.enemy;
        ai.m_pending_event = InfantryAI::E_ARRIVED{};
        world.Step();
        EXPECT_TRUE(std::holds_alternative<InfantryAI::S_ENGAGING>(ai.m_state));
        const std::vector<SimCommand> pushed = Pushed(world.w);
        ASSERT_EQ(pushed.size(), 1u);
        const auto& charge = std::get<SimCommandDivisionGoto>(pushed[0]);
        const glm::vec2 expected = c.goal == CENTRE ? enemy.GetCenterOfMass()
                                                    : own + c.soldiers[static_cast<std::size_t>(c.goal)] + half_spacing_ahead;
        EXPECT_NEAR(charge.goal.x, expected.x, 1e-4f);
        EXPECT_NEAR(charge.goal.y, expected.y, 1e-4f);
        EXPECT_EQ(charge.target, world.enemy);
    }
}

// Facing or charging, a division that stands still beside its target without a blow for the stall
// time has stalled: facing, it charges; charging, it charges the target's nearest soldier. Seven of
// ten idle on their slots, three walking far off (neither 80% formed nor 80% idle); one enemy soldier
// at a chosen distance from the nearest of them (at (0.5, 0.5)).
TEST(DivisionInfantryAI, StallsBesideTheTargetWithoutABlow)
{
    constexpr u64 SINCE = 1000;
    constexpr u64 STALL = InfantryAI::STALL_TICKS;
    struct Case {
        const char* name;
        std::size_t state;
        u64 still_for;         // ticks since the watch began
        float enemy_distance;  // from the nearest soldier
        i32 fighting;          // of the ten
        float moved;           // of the centre since the watch began
        bool stalled;
    };
    constexpr std::size_t FACING = 2, ENGAGING = 3;
    const Case cases[] = {
        {"facing, the stall time out, enemy at 10", FACING, STALL, 10.0f, 0, 0.0f, true},
        {"charging, the stall time out, enemy at 2", ENGAGING, STALL, 2.0f, 0, 0.0f, true},
        {"one tick short", ENGAGING, STALL - 1, 2.0f, 0, 0.0f, false},
        {"the enemy just beyond 10", ENGAGING, STALL, 10.01f, 0, 0.0f, false},
        {"one soldier fighting", ENGAGING, STALL, 2.0f, 1, 0.0f, false},
        {"the centre moved on", ENGAGING, STALL, 2.0f, 0, 1.01f, false},
        {"the centre shuffled in place", ENGAGING, STALL, 2.0f, 0, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfantryWorld world;
        world.enemy = MakeDivision(world.w.reg, {.agents = 1, .team = 1, .front = {{0, -60}, {1, -60}}});
        auto& enemy_at = world.w.reg.get<component::position>(world.w.reg.get<Division>(world.enemy).GetAgents()[0]);
        enemy_at.x = 0.5f;
        enemy_at.y = 0.5f - c.enemy_distance;
        world.w.reg.get<Division>(world.enemy).UpdateStats(world.w.reg);
        Arrange(world.w.reg, world.own,
                {.alive = 10, .idle = 7 - c.fighting, .fighting = c.fighting, .in_formation = 7});

        InfantryAI& ai = world.ai();
        ai.m_state = StateOf(c.state);
        ai.m_target = world.enemy;
        ai.m_still_since = SINCE;
        ai.m_still_at = world.division().GetCenterOfMass() + glm::vec2(c.moved, 0.0f);
        world.Step(SINCE + c.still_for);

        const std::vector<SimCommand> pushed = Pushed(world.w);
        if (!c.stalled) {
            EXPECT_EQ(ai.m_state.index(), c.state);
            EXPECT_TRUE(pushed.empty());
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<InfantryAI::E_TIMEOUT>(ai.m_last_event));
        EXPECT_TRUE(std::holds_alternative<InfantryAI::S_ENGAGING>(ai.m_state));
        EXPECT_EQ(ai.m_still_since, SINCE + c.still_for) << "the watch starts again";
        ASSERT_EQ(pushed.size(), 1u);
        const auto& charge = std::get<SimCommandDivisionGoto>(pushed[0]);
        EXPECT_EQ(charge.target, world.enemy);
        // A lone soldier stands at his division's centre: facing, the charge goes onto that centre;
        // charging again, half a spacing beyond him along the division's facing (-y).
        const float beyond = c.state == ENGAGING ? 0.5f : 0.0f;
        EXPECT_NEAR(charge.goal.x, 0.5f, 1e-4f);
        EXPECT_NEAR(charge.goal.y, 0.5f - c.enemy_distance - beyond, 1e-4f);
    }
}

// Sent against an enemy beside it (as its army does with a division it finds stalled there), a
// division turning to another target charges him at once, whether or not it has stood its own stall
// time; one charging another target turns to him, and charges at its next step when it has stood
// that time. An order at an enemy far off, or one given to an idle division, is turned to as usual.
// Same soldiers as above; the enemy beside them 2 from the nearest, the others far off.
TEST(DivisionInfantryAI, ANewTargetBesideTheDivisionIsCharged)
{
    constexpr u64 SINCE = 1000;
    constexpr u64 STALL = InfantryAI::STALL_TICKS;
    constexpr std::size_t IDLE = 0, FACING = 2, ENGAGING = 3;
    struct Case {
        const char* name;
        std::size_t state;
        u64 still_for; // when the order arrives
        bool new_target_beside;
        int charges_at_step; // 1 or 2; 0 when it only turns
    };
    const Case cases[] = {
        {"facing the old target", FACING, STALL, true, 1},
        {"facing, short of the stall time", FACING, STALL - 10, true, 1},
        {"facing, the new target far off", FACING, STALL, false, 0},
        {"charging the old target", ENGAGING, STALL, true, 2},
        {"charging, short of the stall time", ENGAGING, STALL - 10, true, 0},
        {"standing idle", IDLE, STALL, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfantryWorld world;
        const ecs::entity beside = MakeDivision(world.w.reg, {.agents = 1, .team = 1, .front = {{0, -60}, {1, -60}}});
        auto& enemy_at = world.w.reg.get<component::position>(world.w.reg.get<Division>(beside).GetAgents()[0]);
        enemy_at.x = 0.5f;
        enemy_at.y = -1.5f;
        world.w.reg.get<Division>(beside).UpdateStats(world.w.reg);
        const ecs::entity far = MakeDivision(world.w.reg, {.agents = 1, .team = 1, .front = {{0, -60}, {1, -60}}});
        const ecs::entity target = c.new_target_beside ? beside : far;
        Arrange(world.w.reg, world.own, {.alive = 10, .idle = 7, .in_formation = 7});

        InfantryAI& ai = world.ai();
        ai.m_state = StateOf(c.state);
        ai.m_target = c.state == IDLE ? ecs::null : world.enemy;
        ai.m_still_since = SINCE;
        ai.m_still_at = world.division().GetCenterOfMass();
        world.Order(SimCommandDivisionAttack{world.own, target});
        world.Step(SINCE + c.still_for);
        EXPECT_EQ(ai.m_target, target);
        if (c.charges_at_step != 1) {
            ASSERT_TRUE(std::holds_alternative<InfantryAI::S_FACING_TARGET>(ai.m_state));
            world.Step(SINCE + c.still_for + 1);
        }

        const std::vector<SimCommand> pushed = Pushed(world.w);
        if (c.charges_at_step == 0) {
            EXPECT_TRUE(std::holds_alternative<InfantryAI::S_FACING_TARGET>(ai.m_state));
            EXPECT_TRUE(pushed.empty());
            continue;
        }
        EXPECT_TRUE(std::holds_alternative<InfantryAI::E_TIMEOUT>(ai.m_last_event));
        EXPECT_TRUE(std::holds_alternative<InfantryAI::S_ENGAGING>(ai.m_state));
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(std::get<SimCommandDivisionGoto>(pushed[0]).target, target);
    }
}

TEST(DivisionInfantryAI, NoEventChangesNothing)
{
    InfantryWorld world;
    Arrange(world.w.reg, world.own, {.alive = 10, .idle = 10, .in_formation = 10});
    InfantryAI& ai = world.ai();
    ai.m_state = InfantryAI::S_COMBAT{};
    ai.m_last_event = InfantryAI::E_ARRIVED{};
    MakeFighting(world.w.reg, world.division().GetAgents()[0]);
    world.division().UpdateStats(world.w.reg); // one of ten still fighting: not below a tenth

    world.Step();

    EXPECT_TRUE(std::holds_alternative<InfantryAI::S_COMBAT>(ai.m_state));
    EXPECT_TRUE(std::holds_alternative<InfantryAI::E_ARRIVED>(ai.m_last_event));
    EXPECT_TRUE(Pushed(world.w).empty());
}

// --- Events from the counters ---------------------------------------------------------------------

TEST(DivisionInfantryAI, EventsFromTheCounters)
{
    struct Case {
        const char* name;
        std::size_t state;
        Activity activity; // of a division of 100 whose formation was made for 100
        i32 formation_size;
        bool target_dead;
        std::size_t event;
    };
    constexpr std::size_t NOP = 0, REFORM = 2, ARRIVED = 3, DISENGAGED = 5, DEAD_TARGET = 6;
    const Case cases[] = {
        {"80 of 100 left, idle: re-form", 0, {80, 80, 0, 80}, 100, false, REFORM},
        {"81 of 100 left: not yet", 0, {81, 81, 0, 81}, 100, false, NOP},
        {"80 left but too few idle", 0, {80, 63, 0, 80}, 100, false, NOP},
        {"80 left, exactly 80% of them idle", 0, {80, 64, 0, 80}, 100, false, REFORM},
        {"after a re-form to 80: 64 left", 0, {64, 64, 0, 64}, 80, false, REFORM},
        {"after a re-form to 80: 65 left", 0, {65, 65, 0, 65}, 80, false, NOP},
        {"formation of size 0", 0, {0, 0, 0, 0}, 0, false, NOP},
        {"nobody alive, formation still sized", 0, {0, 0, 0, 0}, 100, false, REFORM},
        {"moving, 80% formed", 1, {100, 0, 0, 80}, 100, false, ARRIVED},
        {"moving, 79% formed and 79% idle", 1, {100, 79, 0, 79}, 100, false, NOP},
        {"moving, 80% idle out of formation", 1, {100, 80, 0, 0}, 100, false, ARRIVED},
        {"moving, nobody alive", 1, {0, 0, 0, 0}, 100, false, ARRIVED},
        {"facing the target, formed", 2, {50, 0, 0, 40}, 100, false, ARRIVED},
        {"engaging, still on the way", 3, {50, 10, 0, 10}, 100, false, NOP},
        {"combat, a tenth still fighting", 4, {100, 0, 10, 100}, 100, false, NOP},
        {"combat, fewer than a tenth fighting", 4, {100, 0, 9, 100}, 100, false, DISENGAGED},
        {"combat, nobody alive", 4, {0, 0, 0, 0}, 100, false, NOP},
        {"combat, target dead", 4, {100, 0, 50, 100}, 100, true, DEAD_TARGET},
        {"moving, target dead", 1, {100, 0, 0, 0}, 100, true, DEAD_TARGET},
        {"idle, target dead", 0, {100, 100, 0, 100}, 100, true, DEAD_TARGET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfantryWorld world(100);
        Arrange(world.w.reg, world.own, c.activity);
        world.division().GetFormation().SetSize(c.formation_size);
        InfantryAI& ai = world.ai();
        ai.m_state = StateOf(c.state);
        ai.m_target = world.enemy;
        if (c.target_dead) world.KillEnemy();

        SimContext ctx = world.w.Context();
        EXPECT_EQ(ai.ComputeEvent(ctx, world.own, world.division()).index(), c.event);
    }
}

TEST(DivisionInfantryAI, APendingOrderComesBeforeEverythingElse)
{
    InfantryWorld world;
    world.KillEnemy();
    InfantryAI& ai = world.ai();
    ai.m_target = world.enemy;
    ai.m_pending_event = InfantryAI::E_GOTO_CMD{};
    SimContext ctx = world.w.Context();
    EXPECT_TRUE(std::holds_alternative<InfantryAI::E_GOTO_CMD>(ai.ComputeEvent(ctx, world.own, world.division())));
}

// --- Orders -----------------------------------------------------------------------------------------

TEST(DivisionInfantryAI, OnlyTheLastOfTwoOrdersBetweenStepsCounts)
{
    struct Case {
        const char* name;
        std::vector<SimCommand> orders; // own division and enemy filled in below
        std::size_t state;
        std::size_t last_event;
        bool has_target;
    };
    InfantryWorld probe;
    const ecs::entity own = probe.own, enemy = probe.enemy;
    const Case cases[] = {
        {"re-form, then attack", {SimCommandDivisionReform{own, {}}, SimCommandDivisionAttack{own, enemy}}, 2, 9, true},
        {"attack, then re-form", {SimCommandDivisionAttack{own, enemy}, SimCommandDivisionReform{own, {}}}, 1, 8, true},
        {"attack, then go-to", {SimCommandDivisionAttack{own, enemy}, SimCommandDivisionGoto{own, {1, 1}, ecs::null}}, 1, 7,
         true},
        // The charge coming back drops the pending re-form: nothing happens in the step.
        {"re-form, then go-to with target", {SimCommandDivisionReform{own, {}}, SimCommandDivisionGoto{own, {1, 1}, enemy}},
         0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfantryWorld world;
        Arrange(world.w.reg, world.own, {.alive = 10, .idle = 10, .in_formation = 10});
        for (const SimCommand& cmd : c.orders) world.Order(cmd);
        world.Step();
        EXPECT_EQ(world.ai().m_state.index(), c.state);
        EXPECT_EQ(world.ai().m_last_event.index(), c.last_event);
        EXPECT_EQ(!ecs::is_null(world.ai().m_target), c.has_target);
        EXPECT_TRUE(Pushed(world.w).empty());
    }
}

TEST(DivisionInfantryAI, AnAgentOrderIsReportedAndChangesNothing)
{
    InfantryWorld world;
    world.Order(SimCommandDivisionReform{world.own, {}});
    LogCapture log;
    world.Order(SimCommandAgentGoTo{world.own, {3, 3}});
    EXPECT_TRUE(log.Contains("MOD WARN: ")) << log.Text();
    EXPECT_TRUE(log.Contains(": Unhandled command\n")) << log.Text();
    EXPECT_TRUE(std::holds_alternative<InfantryAI::E_REFORM_CMD>(world.ai().m_pending_event));
}

TEST(DivisionInfantryAI, AMovingDivisionForgetsADeadTargetWhateverItsAgentsDo)
{
    InfantryWorld world;
    Arrange(world.w.reg, world.own, {.alive = 10, .idle = 0, .fighting = 0, .in_formation = 0});
    InfantryAI& ai = world.ai();
    world.Order(SimCommandDivisionAttack{world.own, world.enemy});
    world.Order(SimCommandDivisionGoto{world.own, {50, 50}, ecs::null});
    world.Step();
    ASSERT_TRUE(std::holds_alternative<InfantryAI::S_MOVING>(ai.m_state));
    ASSERT_EQ(ai.m_target, world.enemy);

    world.Step();
    EXPECT_TRUE(std::holds_alternative<InfantryAI::S_MOVING>(ai.m_state)) << "still walking";
    world.KillEnemy();
    world.Step();
    EXPECT_TRUE(std::holds_alternative<InfantryAI::S_IDLE>(ai.m_state));
    EXPECT_TRUE(ecs::is_null(ai.m_target));
}

// --- Re-forming after losses, through the queue ---------------------------------------------------

TEST(DivisionInfantryAI, ReFormsAfterEachFifthOfItsSoldiersIsLost)
{
    InfantryWorld world(100);
    InfantryAI& ai = world.ai();
    u64 tick = 0;
    auto run_orders = [&] {
        for (int i = 0; i < 16; ++i) {
            ++tick;
            SimContext ctx = world.w.Context(tick);
            world.w.cmds.Execute(ctx);
        }
    };

    Arrange(world.w.reg, world.own, {.alive = 81, .idle = 81, .in_formation = 81});
    world.Step(tick);
    EXPECT_TRUE(Pushed(world.w).empty());

    Arrange(world.w.reg, world.own, {.alive = 80, .idle = 80, .in_formation = 80});
    const Segment front = world.division().GetFormation().GetSegment();
    world.Step(tick);
    ASSERT_EQ(Pushed(world.w).size(), 1u);
    EXPECT_TRUE(std::holds_alternative<InfantryAI::S_MOVING>(ai.m_state));
    run_orders();
    EXPECT_EQ(world.division().GetFormation().GetSize(), 80);
    EXPECT_EQ(world.division().GetFormation().GetSegment().a, front.a);

    world.Step(tick); // the re-form's own event
    Arrange(world.w.reg, world.own, {.alive = 80, .idle = 80, .in_formation = 80});
    world.Step(tick); // arrived
    ASSERT_TRUE(std::holds_alternative<InfantryAI::S_IDLE>(ai.m_state));

    Arrange(world.w.reg, world.own, {.alive = 65, .idle = 65, .in_formation = 65});
    world.Step(tick);
    EXPECT_TRUE(Pushed(world.w).empty());
    Arrange(world.w.reg, world.own, {.alive = 64, .idle = 64, .in_formation = 64});
    world.Step(tick);
    EXPECT_EQ(Pushed(world.w).size(), 1u);
}

// A division wiped out while idle asks for one re-form, which sizes its formation to nobody; after
// that it never asks again.
TEST(DivisionInfantryAI, AWipedOutDivisionReFormsOnceAndThenRests)
{
    InfantryWorld world;
    InfantryAI& ai = world.ai();
    ai.m_state = InfantryAI::S_MOVING{};
    Arrange(world.w.reg, world.own, {.alive = 0});

    world.Step(0);
    EXPECT_TRUE(std::holds_alternative<InfantryAI::S_IDLE>(ai.m_state)) << "nobody left counts as arrived";
    world.Step(0);
    ASSERT_EQ(Pushed(world.w).size(), 1u);
    for (u64 tick = 1; tick <= 40; ++tick) {
        SimContext ctx = world.w.Context(tick);
        world.w.cmds.Execute(ctx);
        world.Step(tick);
    }
    EXPECT_EQ(world.division().GetFormation().GetSize(), 0);
    EXPECT_TRUE(Pushed(world.w).empty());
    EXPECT_TRUE(std::holds_alternative<InfantryAI::S_IDLE>(ai.m_state));
}

TEST(DivisionInfantryAI, StatusOfEachState)
{
    const DivisionStatus expected[] = {DivisionStatus::IDLE, DivisionStatus::MOVING, DivisionStatus::ENGAGING,
                                       DivisionStatus::ENGAGING, DivisionStatus::IN_COMBAT};
    for (std::size_t s = 0; s < 5; ++s) {
        InfantryAI ai;
        ai.m_state = StateOf(s);
        EXPECT_EQ(ai.GetStatus(), expected[s]) << InfantryAI::StateName(ai.m_state);
        EXPECT_EQ(DivisionAI(ai).GetStatus(), expected[s]);
    }
}

TEST(DivisionInfantryAI, NamesAreTheTypeNames)
{
    const char* states[] = {"S_IDLE", "S_MOVING", "S_FACING_TARGET", "S_ENGAGING", "S_COMBAT"};
    for (std::size_t s = 0; s < 5; ++s) EXPECT_STREQ(InfantryAI::StateName(StateOf(s)), states[s]);
    const char* events[] = {"E_NOP",         "E_TIMEOUT",   "E_REFORM",   "E_ARRIVED",    "E_ENGAGED",
                            "E_DISENGAGED",  "E_DEAD_TARGET", "E_GOTO_CMD", "E_REFORM_CMD", "E_ATTACK_CMD"};
    for (std::size_t e = 0; e < 10; ++e) EXPECT_STREQ(InfantryAI::EventName(EventOf(e)), events[e]);
}

} // namespace
