#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

using namespace divtest;
using ArcherAI = DivisionArcherAI;
using State = ArcherAI::State;
using Event = ArcherAI::Event;

// Ten archers on a front from (-5, 0) to (5, 0) (midpoint (0, 0)) with their centre of mass half a unit
// behind it at (0, 0.5) (slots at x = -4.5 … 4.5, y = 0.5, so the mean is exact), and a one-soldier
// enemy whose centre is wherever PlaceEnemy puts it.
struct ArcherWorld {
    explicit ArcherWorld(float range)
    {
        own = MakeDivision(w.reg, {.agents = 10, .front = {{-5, 0}, {5, 0}}, .ai = DivisionArcherAI(range)});
        enemy = MakeDivision(w.reg, {.agents = 1, .team = 1, .front = {{0, -30}, {1, -30}}});
        Arrange(w.reg, own, {.alive = 10, .idle = 0, .in_formation = 10});
    }
    ArcherAI& ai() { return std::get<DivisionArcherAI>(w.reg.get<Division>(own).GetAI()); }
    Division& division() { return w.reg.get<Division>(own); }
    void PlaceEnemy(glm::vec2 p)
    {
        Division& e = w.reg.get<Division>(enemy);
        auto& pos = w.reg.get<component::position>(e.GetAgents()[0]);
        pos.x = p.x;
        pos.y = p.y;
        e.UpdateStats(w.reg);
    }
    // Stands the own soldiers in one file behind the front's midpoint, at these depths behind it.
    void PlaceInFile(const std::vector<float>& depths)
    {
        Division& d = division();
        auto depth = depths.begin();
        for (i32 i = 0; i < d.GetAliveCount() && depth != depths.end(); ++i, ++depth) {
            auto& pos = w.reg.get<component::position>(d.GetAgents()[static_cast<std::size_t>(i)]);
            pos.x = 0.0f;
            pos.y = *depth;
        }
        d.UpdateStats(w.reg);
    }
    void KillEnemy()
    {
        Kill(w.reg, w.reg.get<Division>(enemy).GetAgents()[0]);
        w.reg.get<Division>(enemy).UpdateStats(w.reg);
    }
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

    SimTestWorld w;
    ecs::entity own;
    ecs::entity enemy;
};

// --- The transition table -------------------------------------------------------------------------

// Every (state, event) pair, reached by leaving the event pending, with the target 10 away and the
// range 60. Codes: the new state (I idle, M moving, F facing, W combat wait, E engaging, S shooting);
// "w" a logged pair that keeps the state; "+a" pushes the attack order again; "x" forgets the target.
TEST(DivisionArcherAI, TransitionTable)
{
    //                    IDLED   ARRIVED  OUT_OF_RANGE DEAD  GOTO  REFORM ATTACK ENGAGE
    const char* table[6][8] = {
        /* IDLE          */ {"w", "w", "w", "w", "M", "M", "F", "E"},
        /* MOVING        */ {"I", "I", "w", "w", "M", "M", "F", "w"},
        /* FACING_TARGET */ {"E", "E", "w", "Mx", "Mx", "Mx", "F", "w"},
        /* COMBAT_WAIT   */ {"w", "w", "w", "Mx", "Mx", "Mx", "F", "E"},
        /* ENGAGING      */ {"W+a", "S", "w", "Mx", "Mx", "Mx", "F", "w"},
        /* SHOOTING      */ {"W+a", "w", "W+a", "Mx", "Mx", "Mx", "F", "w"},
    };
    const std::string codes = "IMFWES";
    for (u8 s = 0; s < 6; ++s) {
        for (u8 e = 1; e <= 8; ++e) {
            const std::string code = table[s][e - 1];
            const State state = static_cast<State>(s);
            const Event event = static_cast<Event>(e);
            SCOPED_TRACE(std::string(ArcherAI::StateName(state)) + " on " + ArcherAI::EventName(event) + ": " + code);
            ArcherWorld world(60.0f);
            world.PlaceEnemy({10.0f, 0.5f});
            ArcherAI& ai = world.ai();
            ai.m_state = state;
            ai.m_target = world.enemy;
            ai.m_pending_cmd = event;

            LogCapture log;
            world.Step();

            const bool warned = code == "w";
            EXPECT_EQ(log.Contains("SERVER WARN: "), warned) << log.Text();
            if (warned) {
                EXPECT_TRUE(log.Contains(std::string(":") + " Unhandled case: {" + ArcherAI::StateName(state) + ", " +
                                         ArcherAI::EventName(event) + "}\n"))
                    << log.Text();
            }
            EXPECT_EQ(ai.m_state, warned ? state : static_cast<State>(codes.find(code[0])));
            EXPECT_EQ(ai.m_last_event, event);
            EXPECT_EQ(ai.m_pending_cmd, Event::NOP);
            EXPECT_EQ(ecs::is_null(ai.m_target), code.find('x') != std::string::npos);

            const std::vector<SimCommand> pushed = Pushed(world.w);
            if (code.find("+a") != std::string::npos) {
                ASSERT_EQ(pushed.size(), 1u);
                const auto& attack = std::get<SimCommandDivisionAttack>(pushed[0]);
                EXPECT_EQ(attack.id, world.own);
                EXPECT_EQ(attack.target, world.enemy);
            } else {
                EXPECT_TRUE(pushed.empty());
            }
        }
    }
}

TEST(DivisionArcherAI, NothingHappensWithoutAnEvent)
{
    for (u8 s = 0; s < 6; ++s) {
        const State state = static_cast<State>(s);
        SCOPED_TRACE(ArcherAI::StateName(state));
        // Nobody formed, nobody idle, the target alive and in range (the soldiers sent away from their
        // slots drag the centre off, hence the long range): no state computes an event.
        ArcherWorld world(5000.0f);
        world.PlaceEnemy({10.0f, 0.5f});
        Arrange(world.w.reg, world.own, {.alive = 10, .idle = 0, .in_formation = 0});
        ArcherAI& ai = world.ai();
        ai.m_state = state;
        ai.m_target = world.enemy;
        ai.m_last_event = Event::GOTO_CMD;
        LogCapture log;
        world.Step();
        EXPECT_EQ(ai.m_state, state);
        EXPECT_EQ(ai.m_last_event, Event::GOTO_CMD);
        EXPECT_TRUE(log.Text().empty());
        EXPECT_TRUE(Pushed(world.w).empty());
    }
}

// --- Events from the counters and the range -------------------------------------------------------

TEST(DivisionArcherAI, EventsFromTheCountersAndTheRange)
{
    struct Case {
        const char* name;
        State state;
        float range;
        glm::vec2 enemy_at;
        bool enemy_dead;
        Activity activity;
        Event expected;
        u64 ticks_in_state = 1000; // since SHOOTING began
    };
    const Case cases[] = {
        {"moving, 80% formed", State::MOVING, 20, {10, 0.5f}, false, {10, 0, 0, 8}, Event::IDLED},
        {"moving, 80% idle", State::MOVING, 20, {10, 0.5f}, false, {10, 8, 0, 0}, Event::IDLED},
        {"moving, 70% of each", State::MOVING, 20, {10, 0.5f}, false, {10, 7, 0, 7}, Event::NOP},
        {"moving, nobody left", State::MOVING, 20, {10, 0.5f}, false, {0, 0, 0, 0}, Event::IDLED},
        {"moving, target dead is not looked at", State::MOVING, 20, {10, 0.5f}, true, {10, 0, 0, 0}, Event::NOP},
        {"facing, formed", State::FACING_TARGET, 20, {10, 0.5f}, false, {10, 0, 0, 8}, Event::ARRIVED},
        {"facing, idle but not formed", State::FACING_TARGET, 20, {10, 0.5f}, false, {10, 8, 0, 0}, Event::IDLED},
        {"facing, nobody left", State::FACING_TARGET, 20, {10, 0.5f}, false, {0, 0, 0, 0}, Event::ARRIVED},
        {"facing, target dead", State::FACING_TARGET, 20, {10, 0.5f}, true, {10, 0, 0, 8}, Event::DEAD_TARGET},
        {"engaging, target dead", State::ENGAGING, 20, {10, 0.5f}, true, {10, 0, 0, 8}, Event::DEAD_TARGET},
        {"shooting, target exactly at the range of the front", State::SHOOTING, 20, {20, 0}, false, {10, 0, 10, 10},
         Event::NOP},
        {"shooting, target just beyond", State::SHOOTING, 20, {20.01f, 0}, false, {10, 0, 10, 10}, Event::OUT_OF_RANGE},
        {"shooting, 9 of 10 idle", State::SHOOTING, 20, {10, 0.5f}, false, {10, 9, 0, 10}, Event::NOP},
        {"shooting, all idle", State::SHOOTING, 20, {10, 0.5f}, false, {10, 10, 0, 10}, Event::IDLED},
        {"shooting, all idle before they could look", State::SHOOTING, 20, {10, 0.5f}, false, {10, 10, 0, 10},
         Event::NOP, ArcherAI::VOLLEY_GRACE_TICKS - 1},
        {"shooting, all idle once they could look", State::SHOOTING, 20, {10, 0.5f}, false, {10, 10, 0, 10},
         Event::IDLED, ArcherAI::VOLLEY_GRACE_TICKS},
        {"shooting, target dead", State::SHOOTING, 20, {30, 0.5f}, true, {10, 10, 0, 10}, Event::DEAD_TARGET},
        {"combat wait, target dead", State::COMBAT_WAIT, 20, {10, 0.5f}, true, {10, 10, 0, 10}, Event::NOP},
        {"idle, target dead", State::IDLE, 20, {10, 0.5f}, true, {10, 10, 0, 10}, Event::NOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcherWorld world(c.range);
        world.PlaceEnemy(c.enemy_at);
        if (c.enemy_dead) world.KillEnemy();
        Arrange(world.w.reg, world.own, c.activity);
        ArcherAI& ai = world.ai();
        ai.m_state = c.state;
        ai.m_target = world.enemy;
        ai.m_shooting_since = 5000;
        SimContext ctx = world.w.Context(5000 + c.ticks_in_state);
        EXPECT_EQ(ArcherAI::EventName(ai.ComputeEvent(ctx, world.own)), std::string(ArcherAI::EventName(c.expected)));
    }
}

// --- Whole sequences ----------------------------------------------------------------------------

TEST(DivisionArcherAI, OutOfRangeTheDivisionClosesToSeventyPercentOfItsRange)
{
    ArcherWorld world(20.0f);
    world.PlaceEnemy({50.0f, 0.5f});
    world.Order(SimCommandDivisionAttack{world.own, world.enemy});
    world.Step();
    ASSERT_EQ(world.ai().m_state, State::FACING_TARGET);

    world.Step(); // formed: the target is 50 away, beyond the range of 20
    EXPECT_EQ(world.ai().m_state, State::COMBAT_WAIT);
    const std::vector<SimCommand> pushed = Pushed(world.w);
    ASSERT_EQ(pushed.size(), 1u);
    const auto& go = std::get<SimCommandDivisionGoto>(pushed[0]);
    EXPECT_EQ(go.id, world.own);
    EXPECT_EQ(go.target, world.enemy);
    EXPECT_NEAR(go.goal.x, 36.0f, 1e-4f);
    EXPECT_NEAR(go.goal.y, 0.5f, 1e-4f);

    world.Order(go); // the go-to comes back carrying the target
    world.Step();
    EXPECT_EQ(world.ai().m_state, State::ENGAGING);
    EXPECT_EQ(world.ai().m_last_event, Event::ENGAGE_CMD);
}

// Two enemies 70 apart: their centre (-5, 0.5) lies within the range of 20, both soldiers beyond it.
// Standing on the empty centre's account, the archers would never reach anyone: the division closes
// on the nearer soldier instead, and counts a volley at the empty centre as out of range.
TEST(DivisionArcherAI, AScatteredTargetIsMeasuredByItsNearestSoldier)
{
    ArcherWorld world(20.0f);
    world.enemy = MakeDivision(world.w.reg, {.agents = 2, .team = 1, .front = {{0, -30}, {2, -30}}});
    Division& enemy = world.w.reg.get<Division>(world.enemy);
    const glm::vec2 soldiers[] = {{30.0f, 0.5f}, {-40.0f, 0.5f}};
    for (int i = 0; i < 2; ++i) {
        auto& pos = world.w.reg.get<component::position>(enemy.GetAgents()[static_cast<std::size_t>(i)]);
        pos.x = soldiers[i].x;
        pos.y = soldiers[i].y;
    }
    enemy.UpdateStats(world.w.reg);
    ASSERT_NEAR(enemy.GetCenterOfMass().x, -5.0f, 1e-4f);

    world.Order(SimCommandDivisionAttack{world.own, world.enemy});
    world.Step();
    world.Step();
    EXPECT_EQ(world.ai().m_state, State::COMBAT_WAIT);
    const std::vector<SimCommand> pushed = Pushed(world.w);
    ASSERT_EQ(pushed.size(), 1u);
    const auto& go = std::get<SimCommandDivisionGoto>(pushed[0]);
    EXPECT_NEAR(go.goal.x, 16.0f, 1e-4f);
    EXPECT_NEAR(go.goal.y, 0.5f, 1e-4f);

    world.ai().m_state = State::SHOOTING;
    SimContext ctx = world.w.Context();
    EXPECT_EQ(world.ai().ComputeEvent(ctx, world.own), Event::OUT_OF_RANGE);
}

TEST(DivisionArcherAI, InRangeTheDivisionEngagesWhereItStands)
{
    struct Case {
        const char* name;
        float range;
        glm::vec2 enemy_at;
    };
    const Case cases[] = {{"range 60, target 50 away", 60, {50, 0.5f}},
                          {"target exactly at the range of the front", 20, {20, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcherWorld world(c.range);
        world.PlaceEnemy(c.enemy_at);
        world.Order(SimCommandDivisionAttack{world.own, world.enemy});
        world.Step();
        world.Step();
        EXPECT_EQ(world.ai().m_state, State::ENGAGING);
        EXPECT_TRUE(Pushed(world.w).empty());
    }
}

// A column 14 short of the target, range 20: in range while the front and half the soldiers reach the
// target, whatever the centre of mass. The survivors of a column standing at its back, out of reach,
// stood idle for thousands of ticks while the few in front kept the division shooting.
TEST(DivisionArcherAI, TheTargetIsInRangeOfTheFrontAndHalfTheSoldiers)
{
    struct Case {
        const char* name;
        std::vector<float> depths; // of the ten soldiers behind the front
        Event expected;            // shooting
    };
    const Case cases[] = {
        {"half the column within, its centre of mass 29 away",
         {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 25.5f, 26.5f, 27.5f, 28.5f, 29.5f},
         Event::NOP},
        {"four within, six at the back out of reach",
         {0.5f, 1.5f, 2.5f, 3.5f, 25.5f, 26.5f, 27.5f, 28.5f, 29.5f, 30.5f},
         Event::OUT_OF_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcherWorld world(20.0f);
        world.PlaceEnemy({0.0f, -14.0f});
        Arrange(world.w.reg, world.own, {.alive = 10, .fighting = 10, .in_formation = 10});
        world.PlaceInFile(c.depths);
        world.ai().m_state = State::SHOOTING;
        world.ai().m_target = world.enemy;
        SimContext ctx = world.w.Context(1000);
        EXPECT_EQ(ArcherAI::EventName(world.ai().ComputeEvent(ctx, world.own)),
                  std::string(ArcherAI::EventName(c.expected)));

        world.ai().m_state = State::FACING_TARGET; // formed facing it: shoot from here or close in
        Arrange(world.w.reg, world.own, {.alive = 10, .idle = 10, .in_formation = 10});
        world.PlaceInFile(c.depths);
        world.Step();
        EXPECT_EQ(world.ai().m_state, c.expected == Event::NOP ? State::ENGAGING : State::COMBAT_WAIT);
    }
}

// Half of a line ten wide reaches one compact target only while the line's range is above about a
// quarter of its width: beyond that, it needs as many as it has slots within half its range of its
// front's midpoint. A line of range 2 with one enemy soldier 1 ahead of its middle: two of its
// soldiers reach him, as many as ever could from where the line would stand; half of it never would,
// and the line re-issued its attack for ever.
TEST(DivisionArcherAI, ALineTooWideForHalfToReachOneTargetNeedsFewer)
{
    struct Case {
        float range;
        std::size_t needed;
    };
    // Slots at x = ±0.5 … ±4.5, 0.5 behind the front: 0.71, 1.58, 2.55, 3.54 and 4.53 from its middle.
    const Case cases[] = {{20.0f, 5}, {3.0f, 5}, {2.5f, 2}, {2.0f, 2}, {1.0f, 1}, {0.5f, 1}};
    for (const Case& c : cases) {
        ArcherWorld world(c.range);
        EXPECT_EQ(ArcherAI::ShootersNeeded(world.division(), 10, c.range), c.needed) << "range " << c.range;
    }

    ArcherWorld world(2.0f);
    world.PlaceEnemy({0.0f, -1.0f});
    Arrange(world.w.reg, world.own, {.alive = 10, .fighting = 10, .in_formation = 10});
    world.ai().m_state = State::SHOOTING;
    world.ai().m_target = world.enemy;
    SimContext ctx = world.w.Context(1000);
    EXPECT_EQ(ArcherAI::EventName(world.ai().ComputeEvent(ctx, world.own)), std::string("Event::NOP"));
    world.PlaceEnemy({0.5f, -1.3f}); // now only the one at (0.5, 0.5) reaches him
    EXPECT_EQ(ArcherAI::EventName(world.ai().ComputeEvent(ctx, world.own)), std::string("Event::OUT_OF_RANGE"));
}

// A column 20 deep, one soldier every 2 units, its front 15 short of the target, range 20: the front
// reaches the target, the middle soldier (8.5 behind it) does not. The division closes until he
// stands at 70% of the range: its front 5.5 short of the target.
TEST(DivisionArcherAI, ADeepColumnClosesUntilItsMiddleSoldierStandsAtSeventyPercent)
{
    ArcherWorld world(20.0f);
    world.PlaceEnemy({0.0f, -15.0f});
    Arrange(world.w.reg, world.own, {.alive = 10, .idle = 10, .in_formation = 10});
    world.PlaceInFile({0.5f, 2.5f, 4.5f, 6.5f, 8.5f, 10.5f, 12.5f, 14.5f, 16.5f, 18.5f});
    world.Order(SimCommandDivisionAttack{world.own, world.enemy});
    world.Step();
    world.Step();
    ASSERT_EQ(world.ai().m_state, State::COMBAT_WAIT);
    const std::vector<SimCommand> pushed = Pushed(world.w);
    ASSERT_EQ(pushed.size(), 1u);
    const auto& go = std::get<SimCommandDivisionGoto>(pushed[0]);
    EXPECT_NEAR(go.goal.x, 0.0f, 1e-4f);
    EXPECT_NEAR(go.goal.y, -9.5f, 1e-4f);
}

// Range 20, the enemy straight ahead of the line's centre: the fifth nearest soldier (half the line)
// stands 0.5 nearer him than the front's midpoint. A computer-led division shoots from where it
// stands only with that soldier within 35% of the range (7), and otherwise closes until its front
// stands at 25% of it (5 short of the enemy), in range or not; the player's keeps to the range.
TEST(DivisionArcherAI, AComputerLedDivisionClosesToAThirdOfItsRangeBeforeItShoots)
{
    struct Case {
        const char* name;
        bool computer;
        float enemy_x;
        bool closes; // else it engages where it stands
    };
    const Case cases[] = {
        {"computer, enemy at 15, in range", true, 15.0f, true},
        {"computer, enemy at 10, that soldier 9.5 from him", true, 10.0f, true},
        {"computer, enemy at 30, beyond the range", true, 30.0f, true},
        {"computer, enemy at 7", true, 7.0f, false},
        {"player, enemy at 15", false, 15.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcherWorld world(20.0f);
        world.PlaceEnemy({c.enemy_x, 0.5f});
        const ecs::entity army = world.w.reg.create();
        world.w.reg.emplace<Army>(army, std::vector<ecs::entity>{world.own}, Segment({-5, 0}, {5, 0}), glm::vec2(0.0f), 0);
        if (c.computer) world.w.reg.emplace<ArmyAI>(army);

        world.Order(SimCommandDivisionAttack{world.own, world.enemy});
        world.Step();
        world.Step();
        const std::vector<SimCommand> pushed = Pushed(world.w);
        if (!c.closes) {
            EXPECT_EQ(world.ai().m_state, State::ENGAGING);
            EXPECT_TRUE(pushed.empty());
            continue;
        }
        EXPECT_EQ(world.ai().m_state, State::COMBAT_WAIT);
        ASSERT_EQ(pushed.size(), 1u);
        const auto& go = std::get<SimCommandDivisionGoto>(pushed[0]);
        EXPECT_EQ(go.target, world.enemy);
        EXPECT_NEAR(go.goal.x, c.enemy_x - 5.0f, 1e-4f);
        EXPECT_NEAR(go.goal.y, 0.5f, 1e-4f);
    }
}

// The soldiers stand idle when the division starts shooting and only look for a target on their own
// search ticks: the volley counts as stopped only once they have had time to look.
TEST(DivisionArcherAI, ShootingUntilEverySoldierStandsIdleOnceTheyHaveLooked)
{
    ArcherWorld world(20.0f);
    world.PlaceEnemy({10.0f, 0.5f});
    world.ai().m_state = State::ENGAGING;
    world.ai().m_target = world.enemy;
    Arrange(world.w.reg, world.own, {.alive = 10, .idle = 10, .in_formation = 10});
    constexpr u64 BEGIN = 1000;
    world.Step(BEGIN); // formed in range: the volley begins, every soldier still idle
    ASSERT_EQ(world.ai().m_state, State::SHOOTING);
    EXPECT_EQ(world.ai().m_shooting_since, BEGIN);

    for (const u64 tick : {BEGIN + 1, BEGIN + 60, BEGIN + ArcherAI::VOLLEY_GRACE_TICKS - 1}) {
        world.Step(tick);
        EXPECT_EQ(world.ai().m_state, State::SHOOTING) << "tick " << tick;
    }
    EXPECT_TRUE(Pushed(world.w).empty());

    Arrange(world.w.reg, world.own, {.alive = 10, .idle = 9, .in_formation = 10});
    world.Step(BEGIN + 500);
    EXPECT_EQ(world.ai().m_state, State::SHOOTING);
    EXPECT_TRUE(Pushed(world.w).empty());

    Arrange(world.w.reg, world.own, {.alive = 10, .idle = 10, .in_formation = 10});
    world.Step(BEGIN + 501);
    EXPECT_EQ(world.ai().m_state, State::COMBAT_WAIT);
    ASSERT_EQ(Pushed(world.w).size(), 1u);
    EXPECT_EQ(std::get<SimCommandDivisionAttack>(Pushed(world.w)[0]).target, world.enemy);
}

// A go-to carrying a target while moving stays a logged pair: the state kept, the target taken. A
// second attack order while the front still turns comes from any player who changes their mind, or
// from the army: taken without a word, the division turning to the new target.
TEST(DivisionArcherAI, OrdersWhileBusyKeepTheStateAndTakeTheirTarget)
{
    struct Case {
        const char* name;
        State state;
        const char* logged; // nullptr: nothing logged
    };
    const Case cases[] = {
        {"second attack while facing", State::FACING_TARGET, nullptr},
        {"go-to with a target while moving", State::MOVING, "Unhandled case: {State::MOVING, Event::ENGAGE_CMD}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArcherWorld world(20.0f);
        const ecs::entity other = MakeDivision(world.w.reg, {.agents = 1, .team = 2, .front = {{40, 40}, {41, 40}}});
        world.ai().m_state = c.state;
        world.ai().m_target = world.enemy;
        if (c.state == State::FACING_TARGET) {
            world.Order(SimCommandDivisionAttack{world.own, other});
        } else {
            world.Order(SimCommandDivisionGoto{world.own, {40, 40}, other});
        }
        LogCapture log;
        world.Step();
        if (c.logged) {
            EXPECT_TRUE(log.Contains("SERVER WARN: ")) << log.Text();
            EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        } else {
            EXPECT_TRUE(log.Text().empty()) << log.Text();
        }
        EXPECT_EQ(world.ai().m_state, c.state);
        EXPECT_EQ(world.ai().m_target, other);
    }
}

TEST(DivisionArcherAI, AnAgentOrderIsReportedAndChangesNothing)
{
    ArcherWorld world(20.0f);
    world.Order(SimCommandDivisionReform{world.own, {}});
    LogCapture log;
    world.Order(SimCommandAgentGoTo{world.own, {3, 3}});
    EXPECT_TRUE(log.Contains("MOD WARN: ")) << log.Text();
    EXPECT_TRUE(log.Contains(": Unhandled command\n")) << log.Text();
    EXPECT_EQ(world.ai().m_pending_cmd, Event::REFORM_CMD);
}

TEST(DivisionArcherAI, StatusAndNames)
{
    struct Case {
        u8 state;
        DivisionStatus status;
        const char* name;
    };
    const Case cases[] = {
        {0, DivisionStatus::IDLE, "State::IDLE"},           {1, DivisionStatus::MOVING, "State::MOVING"},
        {2, DivisionStatus::ENGAGING, "State::FACING_TARGET"}, {3, DivisionStatus::ENGAGING, "State::COMBAT_WAIT"},
        {4, DivisionStatus::ENGAGING, "State::ENGAGING"},   {5, DivisionStatus::IN_COMBAT, "State::SHOOTING"},
        {6, DivisionStatus::IDLE, "Unknown State"},         {200, DivisionStatus::IDLE, "Unknown State"},
    };
    for (const Case& c : cases) {
        ArcherAI ai(10.0f);
        ai.m_state = static_cast<State>(c.state);
        EXPECT_EQ(ai.GetStatus(), c.status) << c.name;
        EXPECT_EQ(DivisionAI(ai).GetStatus(), c.status) << c.name;
        EXPECT_STREQ(ArcherAI::StateName(ai.m_state), c.name);
    }
    const char* events[] = {"Event::NOP",         "Event::IDLED",      "Event::ARRIVED",
                            "Event::OUT_OF_RANGE", "Event::DEAD_TARGET", "Event::GOTO_CMD",
                            "Event::REFORM_CMD",  "Event::ATTACK_CMD", "Event::ENGAGE_CMD"};
    for (u8 e = 0; e < 9; ++e) EXPECT_STREQ(ArcherAI::EventName(static_cast<Event>(e)), events[e]);
    EXPECT_STREQ(ArcherAI::EventName(static_cast<Event>(9)), "Unknown Event");
}

} // namespace
