/*
 * Exercises the battle world server against an empty module and a registry filled by hand, so each
 * test feeds a system only the components it reads. ServerFixture gives the server a FakeClock, so
 * a test decides where each Step call falls against the 33.333 ms tick. Tests that need real time,
 * or a GL context, build their own server. Agents are plain entities with position, physics,
 * collider and health, and the queries, trees and systems run on those. The free functions for
 * deployment zones are checked on their own, with worked rectangles.
 */
#include "Simulation/FieldSim/Server/FieldSimServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Renderer/RenderTestSupport.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/DeploymentZones.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionSounds.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionBuilderID.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/Systems/DivisionSounds.h"
#include "support/GLContext.h"
#include "support/Occurrences.h"

namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// A clock the test moves by hand.
struct FakeClock {
    TimePoint now{};
    // Hands out a Clock the server calls whenever it needs the time.
    FieldSimServer::Clock Get()
    {
        // Captures this, so every call reads now as it stands, after any later move.
        return [this] { return now; };
    }
};

struct ServerFixture : ::testing::Test {
    Module module;
    // Declared before server, so it exists when the server takes its Clock and is destroyed after
    // it, since the Clock points at it.
    FakeClock clock;
    FieldSimServer server{module, clock.Get()};

    // Moves the clock by ms (microseconds allowed) and calls Step.
    void StepAfter(std::chrono::microseconds elapsed)
    {
        clock.now += elapsed;
        server.Step();
    }

    // An entity with only what physics, collisions and health need; hp 0 makes a dead agent.
    ecs::entity AddAgent(glm::vec2 p, i32 hp = 10)
    {
        ecs::registry& reg = server.GetRegistry();
        const ecs::entity e = reg.create();
        reg.emplace<component::position>(e, p.x, p.y, 0.0f);
        reg.emplace<component::physics>(e);
        reg.emplace<component::circle_collider>(e, 0.3f);
        reg.emplace<component::Health>(e, hp);
        return e;
    }
};

// --- Tick timing ----------------------------------------------------------------------------------

TEST_F(ServerFixture, TicksRunOneTickLengthApartAndALateCallDoesNotCatchUp)
{
    struct Call {
        std::chrono::microseconds after; // since the previous call
        u64 flags_set;
        u64 tick;                        // the counter afterwards
    };
    // Calls land at 10, 33.333, 33.334, 43.334, 133.334, 153.334 and 167.334 ms: the late call at
    // 133.334 runs one tick, not three, and the next tick is due 33.333 ms after it.
    const Call script[] = {
        {10ms, 0, 0},
        {23333us, 0, 0},  // 33.333 ms after construction: still short of 33.333332
        {1us, 0, 1},      // the first tick
        {10ms, 0, 1},
        {90ms, 0, 2},     // 100 ms after the last tick: one tick only
        {20ms, 0, 2},     // the next is due 33.333 ms after that late one
        {14ms, 0, 3},
        {0us, SIM_FAST_FORWARD, 4}, // fast forward: every call ticks, without waiting
        {0us, 0, 5},
        {1ms, 0, 6},
    };
    for (std::size_t i = 0; i < std::size(script); ++i) {
        // SetFlags only adds bits, so once fast forward is on it stays on for the remaining calls.
        server.SetFlags(script[i].flags_set);
        StepAfter(script[i].after);
        EXPECT_EQ(server.GetTick(), script[i].tick) << "call " << i;
    }
}

TEST_F(ServerFixture, ALateTickRecordsItsDelay)
{
    // The first tick runs at 34 ms.
    StepAfter(34ms);
    ASSERT_EQ(server.GetTick(), 1u);
    StepAfter(100ms);
    ASSERT_EQ(server.GetTick(), 2u);
    // At 134 ms the second tick was due at 34 + 33.333 = 67.333 ms, so it ran 66.667 ms late.
    EXPECT_NEAR(server.GetStats().delay, 66.667f, 1e-3f);
}

TEST_F(ServerFixture, PausedServerRunsOnlySingleTicks)
{
    server.SetFlags(SIM_PAUSED | SIM_FAST_FORWARD);
    for (int i = 0; i < 3; ++i) StepAfter(1s);
    EXPECT_EQ(server.GetTick(), 0u) << "paused: nothing, whatever the time and fast forward";

    server.ClearFlags(SIM_PAUSED | SIM_FAST_FORWARD);
    // The clock stands 3 s past the last tick, yet the call runs one tick, not a catch-up.
    StepAfter(0us);
    EXPECT_EQ(server.GetTick(), 1u) << "long overdue: one tick at once";

    server.SetFlags(SIM_PAUSED | SIM_STEP_ONCE);
    // 10 ms after the tick at 3 s, so not due yet; the request stays set.
    StepAfter(10ms);
    EXPECT_EQ(server.GetTick(), 1u) << "a single tick still waits until it is due";
    EXPECT_TRUE(server.TestFlags(SIM_STEP_ONCE));
    StepAfter(30ms);
    // At 40 ms the tick is due; it runs, the single-tick request is used up, and pause stays on.
    EXPECT_EQ(server.GetTick(), 2u);
    EXPECT_FALSE(server.TestFlags(SIM_STEP_ONCE));
    EXPECT_TRUE(server.TestFlags(SIM_PAUSED));
    StepAfter(1s);
    StepAfter(1s);
    EXPECT_EQ(server.GetTick(), 2u);
}

TEST_F(ServerFixture, FlagsAndStats)
{
    EXPECT_TRUE(server.TestFlags(DRAW_SPRITES));
    // TestFlags is true when any bit of the mask is set.
    EXPECT_TRUE(server.TestFlags(DRAW_PROJECTILES | DRAW_HITBOX)) << "any bit of the mask";
    EXPECT_TRUE(server.TestFlags(DRAW_MAP));
    // No bit outside the initial set is on in a fresh server.
    EXPECT_FALSE(server.TestFlags(~SIM_FLAGS_INITIAL));
    server.SetFlags(DRAW_GRID | DRAW_ARMY);
    // DRAW_GRID, set a line earlier, and DRAW_MAP, set from the start, both go off; DRAW_ARMY
    // stays.
    server.ClearFlags(DRAW_MAP | DRAW_GRID);
    EXPECT_TRUE(server.TestFlags(DRAW_ARMY));
    EXPECT_FALSE(server.TestFlags(DRAW_MAP | DRAW_GRID));

    const ServerStats before = server.GetStats();
    EXPECT_EQ(before.tick, 0u);
    EXPECT_EQ(before.step, 0.0f);
    EXPECT_EQ(before.render, 0.0f);
    server.SetFlags(SIM_FAST_FORWARD);
    for (int i = 0; i < 5; ++i) server.Step();
    // Five ticks have run, and the stats name the last of them, tick 4.
    EXPECT_EQ(server.GetStats().tick, 4u);
}

// Each stage's time lands in its own field: a tick whose one stage takes far longer than the rest of
// it shows that stage's field as the largest but the whole step's.
TEST_F(ServerFixture, EachStageTimingLandsInItsOwnField)
{
    using Field = float ServerStats::*;
    // Every time field of ServerStats; the one with the largest value is taken as the stage that
    // ran slow.
    const std::pair<const char*, Field> fields[] = {
        {"delay", &ServerStats::delay},           {"physics", &ServerStats::physics},
        {"ai", &ServerStats::ai},                 {"borders", &ServerStats::borders},
        {"obstacles", &ServerStats::obstacles},   {"projectiles", &ServerStats::projectiles},
        {"health", &ServerStats::health},         {"divisions", &ServerStats::divisions},
        {"battle_ai", &ServerStats::battle_ai},   {"deaths", &ServerStats::deaths},
        {"audio", &ServerStats::audio},           {"kdtree_agents", &ServerStats::kdtree_agents},
        {"kdtree_divs", &ServerStats::kdtree_divs}, {"execute_cmds", &ServerStats::execute_cmds},
        {"hooks", &ServerStats::hooks},           {"render", &ServerStats::render},
    };
    struct Case {
        const char* stage;
        std::function<void(FieldSimServer&, FakeClock&)> load; // makes that stage of the next tick slow
    };
    const Case cases[] = {
        {"hooks",
         [](FieldSimServer& s, FakeClock&) {
             // A hook that sleeps 40 ms makes the hooks stage of every tick slow.
             s.AddStepHook([](const ecs::registry&) { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
         }},
        {"kdtree_agents",
         [](FieldSimServer& s, FakeClock&) {
             std::vector<KdTree::node>& points = s.GetAgentsTree().m_points;
             // 200,000 extra points in the agents tree's list make the next build of that tree
             // slow; the products modulo 1000 and 997 scatter them.
             for (u32 i = 0; i < 200000; ++i)
                 points.push_back({static_cast<float>((i * 7919u) % 1000u), static_cast<float>((i * 104729u) % 997u), i});
         }},
        // Fallen soldiers with no place: only the AI system walks them, each one a check of its health.
        {"ai",
         [](FieldSimServer& s, FakeClock&) {
             ecs::registry& reg = s.GetRegistry();
             // 100,000 dead entities with AgentAI: only the AI system visits them.
             for (int i = 0; i < 100000; ++i) {
                 const ecs::entity e = reg.create();
                 reg.emplace<component::AgentAI>(e, glm::vec2(0.0f), false);
                 reg.emplace<component::Health>(e, 0);
             }
         }},
        // The next tick comes half a second late: the delay outweighs any stage (and is no part of the step).
        {"delay", [](FieldSimServer&, FakeClock& clock) { clock.now += std::chrono::milliseconds(500); }},
    };
    // On a loaded machine any stage may lose the processor for longer than the load takes, so a case
    // is tried afresh a few times: a field wired to the wrong stage misses in every try, a preempted
    // stage only in some.
    constexpr int tries = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        std::vector<std::string> seen;
        // Stops as soon as the latest try names the expected stage, after at most four tries.
        for (int attempt = 0; attempt < tries && (seen.empty() || seen.back() != c.stage); ++attempt) {
            Module empty;
            // Fast forward ticks on every call, so the frozen clock never holds a tick back.
            FakeClock frozen; // the delay stays at minus one tick length, whatever the set-up took
            FieldSimServer s(empty, frozen.Get());
            s.SetFlags(SIM_FAST_FORWARD);
            // The load is added only after this tick, so starting the pool does not count against
            // the loaded stage.
            s.Step(); // the first tick also starts the worker pool
            c.load(s, frozen);
            s.Step();
            const ServerStats stats = s.GetStats();
            const char* largest = nullptr;
            float most = -1.0f;
            for (const auto& [name, field] : fields)
                if (stats.*field > most) {
                    most = stats.*field;
                    largest = name;
                }
            seen.emplace_back(largest);
            // The delay is no part of the step, so only the other cases must show a step time at
            // least as large as the biggest field.
            if (std::string(c.stage) != "delay") {
                EXPECT_GE(stats.step, most);
            }
        }
        // Only the last try must name the stage; earlier tries may have been preempted.
        EXPECT_EQ(seen.back(), c.stage) << "largest field in each try: " << ::testing::PrintToString(seen);
    }
}

// --- The systems of a tick ------------------------------------------------------------------------

TEST_F(ServerFixture, BattleAndDeploymentTicksRunTheirSystemsInOrder)
{
    std::vector<std::string> ran;
    // The trace gets the name of each system as it runs.
    server.SetSystemTrace([&](std::string_view name) { ran.emplace_back(name); });
    server.SetFlags(SIM_FAST_FORWARD);
    server.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"AI", "StaticObstacleAvoidance", "Physics", "Projectiles", "Health",
                                             "Borders", "Divisions", "BattleAI", "Deaths", "DivisionSounds"}));
    ran.clear();
    // Fast forward stays on; a deployment tick drops obstacle avoidance, projectiles, divisions,
    // battle AI and deaths, and runs division statistics instead.
    server.SetFlags(SIM_DEPLOYMENT);
    server.Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"AI", "Physics", "Health", "Borders", "DivisionStatistics",
                                             "DivisionSounds"}));
}

TEST_F(ServerFixture, ShotsTakenDuringDeploymentNeverFly)
{
    const ecs::entity archer = AddAgent({10, 10});
    auto& buffer = server.GetRegistry().emplace<component::ProjectileBuffer>(archer);
    // A shot waiting in the archer's buffer.
    buffer.projectiles.push_back(FlyingProjectile{{10, 10}, {20, 10}, 30.0f, 0});
    server.SetFlags(SIM_FAST_FORWARD | SIM_DEPLOYMENT);
    server.Step();
    // After the deployment tick the buffer is empty: the shot was thrown away and never launched.
    EXPECT_TRUE(server.GetRegistry().get<component::ProjectileBuffer>(archer).projectiles.empty());
}

TEST_F(ServerFixture, AgentsTreeIsBuiltFromTheLastTicksLivingAgents)
{
    const ecs::entity a = AddAgent({10, 10});
    // 0.4 apart with radius 0.3 each, so the two circles overlap.
    AddAgent({10.4f, 10});
    AddAgent({50, 50}, 0); // dead: not in the tree
    server.SetFlags(SIM_FAST_FORWARD);
    server.Step(); // the health system collects the points at the end of this tick
    server.Step(); // the tree is built from them at the start of this one; physics pushes the pair apart
    std::vector<u32> found;
    // A radius of 100 around (30, 30) reaches all three agents, so leaving out the dead one at
    // (50, 50) is the tree's doing.
    server.GetAgentsTree().QueryRadius({30, 30}, 100.0f, [&](const KdTree::node& n) { found.push_back(n.id); });
    EXPECT_EQ(found.size(), 2u);
    // The agent on the left, at x = 10, is pushed further left.
    EXPECT_LT(server.GetRegistry().get<component::physics>(a).velocity.x, 0.0f);
}

TEST_F(ServerFixture, DivisionsTreeHoldsTheLivingDivisionsAtTheirCentres)
{
    ecs::registry& reg = server.GetRegistry();
    const ecs::entity alive = divtest::MakeDivision(reg, {.agents = 4, .front = {{10, 10}, {14, 10}}});
    const ecs::entity dead = divtest::MakeDivision(reg, {.agents = 4, .team = 1, .front = {{40, 40}, {44, 40}}});
    for (ecs::entity agent : reg.get<Division>(dead).GetAgents()) divtest::Kill(reg, agent);
    // UpdateStats recounts the living agents, which marks the division whose agents were all
    // killed as dead.
    for (ecs::entity d : {alive, dead}) reg.get<Division>(d).UpdateStats(reg);
    ASSERT_TRUE(reg.get<Division>(dead).IsDead());
    const glm::vec2 centre = reg.get<Division>(alive).GetCenterOfMass();

    server.SetFlags(SIM_FAST_FORWARD);
    server.Step();
    std::vector<KdTree::node> found;
    // A radius of 1000 around the origin covers both divisions' centres.
    server.GetDivisionsTree().QueryRadius({0, 0}, 1000.0f, [&](const KdTree::node& n) { found.push_back(n); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, ecs::to_integral(alive));
    // The node sits exactly at the centre of mass the division held before the tick.
    EXPECT_EQ(glm::vec2(found[0].x, found[0].y), centre);
}

TEST_F(ServerFixture, HooksRunAfterEveryTickInRegistrationOrderWithTheCounterAdvanced)
{
    std::vector<std::string> calls;
    // The hook reads the counter when it runs; the first tick shows 1, so the counter has already
    // advanced.
    server.AddStepHook([&](const ecs::registry&) { calls.push_back("first@" + std::to_string(server.GetTick())); });
    server.AddStepHook([&](const ecs::registry&) { calls.push_back("second@" + std::to_string(server.GetTick())); });
    server.SetFlags(SIM_FAST_FORWARD);
    server.Step();
    server.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first@1", "second@1", "first@2", "second@2"}));
}

// --- Orders ---------------------------------------------------------------------------------------

TEST_F(ServerFixture, AgentOrdersRunFifteenTicksLaterAndEqualStampsKeepPushOrder)
{
    ecs::registry& reg = server.GetRegistry();
    AgentBuilder soldier;
    soldier.SetPosition({5, 5, 0});
    soldier.SetPhysics(1.0f, {0, 0});
    soldier.SetCircleCollider(0.3f, false);
    soldier.SetHealth(10);
    soldier.SetTeam(0, ecs::null);
    soldier.SetMovement(2.0f, 1.0f);
    soldier.SetMeleeWeapon(4, 4, 1.0f, 5.0f);
    soldier.SetAI(false);
    // The agent AI flag is off, so nothing but the orders moves its stand position.
    const ecs::entity agent = soldier.Build(reg);
    // Paused with a single-tick request: exactly one tick runs.
    server.SetFlags(SIM_FAST_FORWARD | SIM_PAUSED | SIM_STEP_ONCE);
    server.Step(); // tick 0 runs; orders pushed now carry stamp 15
    // The player's order, then an AI's order for the same tick: the later push wins.
    server.PushCommand(SimCommandAgentGoTo{agent, {7, 7}});
    server.PushCommand(SimCommandAgentGoTo{agent, {9, 3}});
    const auto queue = server.GetCommandQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[1].exec_tick, 15u);
    EXPECT_EQ(queue[1].id, 0u);

    // The single-tick request was used up, so clearing pause lets every call tick.
    server.ClearFlags(SIM_PAUSED);
    while (server.GetTick() < 15) server.Step();
    // The counter reads 15 after the ticks numbered 0 to 14, and none of those ran the orders.
    EXPECT_EQ(reg.get<component::AgentAI>(agent).GetStandPos(), glm::vec2(5, 5)) << "not before tick 15";
    // The tick numbered 15 runs both orders in push order, so the later (9, 3) is the one that
    // stays.
    server.Step();
    EXPECT_EQ(reg.get<component::AgentAI>(agent).GetStandPos(), glm::vec2(9, 3));
    EXPECT_TRUE(server.GetCommandQueue().empty());
}

// --- Queries --------------------------------------------------------------------------------------

TEST_F(ServerFixture, AgentsAndDivisionsInARectangle)
{
    ecs::registry& reg = server.GetRegistry();
    const ecs::entity division_a = reg.create();
    const ecs::entity division_b = reg.create();
    std::vector<ecs::entity> inside;
    for (int i = 0; i < 20; ++i) {
        // Twenty agents on a 5 by 4 grid from (10, 10) to (14, 13), alternating between the two
        // divisions.
        const ecs::entity e = AddAgent({10.0f + float(i % 5), 10.0f + float(i / 5)});
        reg.emplace<component::Team>(e, 0, i % 2 == 0 ? division_a : division_b);
        inside.push_back(e);
    }
    // A corner of the rectangle; the test expects it inside, so the edges count.
    const ecs::entity on_edge = AddAgent({20, 20});
    reg.emplace<component::Team>(on_edge, 1, ecs::null); // no division yet
    const ecs::entity dead = AddAgent({12, 12}, 0);
    reg.emplace<component::Team>(dead, 1, reg.create());
    // Just half a unit past the right edge.
    const ecs::entity outside = AddAgent({20.5f, 12});
    reg.emplace<component::Team>(outside, 1, reg.create());

    const Rect rect{10, 10, 20, 20};
    auto agents = server.GetAgentsInRect(rect);
    // The twenty on the grid plus the one on the edge; the dead and the outside agents are left
    // out.
    EXPECT_EQ(agents.size(), 21u);
    EXPECT_NE(std::find(agents.begin(), agents.end(), on_edge), agents.end());
    EXPECT_EQ(std::find(agents.begin(), agents.end(), dead), agents.end());

    auto divisions = server.GetDivisionsInRect(rect);
    std::sort(divisions.begin(), divisions.end());
    // The edge agent has no division, and the dead and outside agents' divisions are not reported,
    // so only the two grid divisions remain.
    EXPECT_EQ(divisions, (std::vector<ecs::entity>{division_a, division_b}));

    // An agent without a team is reported and skipped; the query goes on.
    AddAgent({15, 15});
    LogCapture log;
    EXPECT_EQ(server.GetDivisionsInRect(rect).size(), 2u);
    // Exactly one line, so the agent is reported once and the query still returns both divisions.
    EXPECT_EQ(log.Text(), "SERVER ERROR: Found agent without team!\n");
}

TEST_F(ServerFixture, DivisionBuilderIDs)
{
    ecs::registry& reg = server.GetRegistry();
    const ecs::entity built = reg.create();
    reg.emplace<DivisionBuilderID>(built, DivisionBuilderID{"Divisions/spears.json"});
    EXPECT_EQ(server.GetDivisionBuilderID(built), std::optional<std::string>("Divisions/spears.json"));
    // A fresh entity has no DivisionBuilderID, which gives std::nullopt.
    EXPECT_EQ(server.GetDivisionBuilderID(reg.create()), std::nullopt);
}

TEST_F(ServerFixture, NoArmiesNoZonesAndAnEmptyReformSucceeds)
{
    EXPECT_TRUE(server.GetDeploymentZones().empty());
    // A reform with no divisions has nothing that can fail, so it returns true.
    EXPECT_TRUE(server.InstantReform({}));
}

TEST_F(ServerFixture, InitSizesTheGridToTheMapSoYIsBoundByTheHeight)
{
    MapProceduralBuilder builder;
    // 200 wide and 100 high, with nothing scattered on the map.
    builder.SetSize(200, 100);
    builder.SetDecorationTileCnt(0);
    builder.SetDecorationObjectCnt(0);
    builder.SetObstacleCnt(0);
    Audio audio; // never started: no army here makes a sound
    server.Init({}, builder, audio);
    EXPECT_EQ(server.GetNavGrid().GetWidth(), 200u);
    EXPECT_EQ(server.GetNavGrid().GetHeight(), 100u);

    // Inside the width, but 50 below the map's height.
    const ecs::entity straying = AddAgent({150, 150});
    server.SetFlags(SIM_FAST_FORWARD);
    server.Step();
    // y is clamped to the height of 100, not to the width of 200, and x is left at 150.
    EXPECT_EQ(server.GetRegistry().get<component::position>(straying).y, 100.0f);
    EXPECT_EQ(server.GetRegistry().get<component::position>(straying).x, 150.0f);
}

// Every division copies two looping sounds, and the mixing engine holds a fixed number of sources: a
// battle with more divisions than that logged two errors for each division beyond the limit. The
// sources go to the divisions built first, the player's army first; one line says so.
TEST_F(ServerFixture, DivisionSoundsBeyondTheSourcesServeThePlayerFirstAndAreLoggedOnce)
{
    armytest::SoundBank sounds;
    module.Divisions()["Divisions/one.json"] = armytest::Template(sounds, 1);
    // Sources free before Init.
    const u64 free = sounds.audio.GetFreeSources();
    ASSERT_GT(free, 1000u) << "the mixing engine holds a few thousand sources";
    // With 3,000 free sources, for example, each army gets 1,000 divisions, and their 2,000
    // divisions want 4,000 sources.
    const u64 per_army = free / 3;  // two such armies want a third more sources than there are
    std::vector<ArmyBuilder> armies(2);
    for (ArmyBuilder& army : armies) army.AddDivision("Divisions/one.json", static_cast<i32>(per_army));
    MapProceduralBuilder builder;
    builder.SetSize(200, 100);
    builder.SetDecorationTileCnt(0);
    builder.SetDecorationObjectCnt(0);
    builder.SetObstacleCnt(0);

    LogCapture log;
    server.Init(armies, builder, sounds.audio);
    // How many of all the divisions get sources, by the server's own count.
    const u64 voiced = systems::DivisionsWithSounds(2 * per_army, free);
    ASSERT_GT(voiced, per_army);
    ASSERT_LT(voiced, 2 * per_army);
    u64 with_sounds[2] = {0, 0};
    for (const ecs::entity d : server.GetRegistry().view<Division, DivisionSounds>())
        ++with_sounds[server.GetRegistry().get<Division>(d).GetTeam()];
    // Team 0, the player's army, is voiced in full before team 1 gets any.
    EXPECT_EQ(with_sounds[0], per_army) << "every division of the player's army";
    EXPECT_EQ(with_sounds[1], voiced - per_army);
    // Each voiced division holds two sources, one per loop.
    EXPECT_EQ(sounds.audio.GetFreeSources(), free - 2 * voiced);
    EXPECT_EQ(server.GetSoundCommands().size(), 4 * voiced) << "each voiced division starts its two loops";
    EXPECT_FALSE(log.Contains("ERROR")) << log.Text().substr(0, 2000);
    const std::string line = "SERVER WARN: Sound sources for " + std::to_string(voiced) + " of " + std::to_string(2 * per_army) +
                             " divisions: the player's army is served first, then army by army; the other divisions are silent\n";
    // Only one warning line, however many divisions stay silent.
    EXPECT_EQ(Occurrences(log.Text(), "SERVER WARN: "), 1u);
    EXPECT_TRUE(log.Contains(line)) << log.Text();

    server.ReleaseSounds(sounds.audio);
    // Releasing hands back every source the voiced divisions took.
    EXPECT_EQ(sounds.audio.GetFreeSources(), free);
}

// --- Deployment zones -----------------------------------------------------------------------------

TEST(DeploymentZones, BandsAlongYInsetByFour)
{
    struct Case {
        u32 armies;
        float w, h;
        std::vector<Rect> zones;
    };
    // Each army gets a band of h / armies along y, inset by four on every side: 900 / 3 = 300
    // gives 4 to 296, 304 to 596 and 604 to 896; 100 / 2 = 50 gives 4 to 46 and 54 to 96.
    const Case cases[] = {
        {0, 1000, 1000, {}},
        {1, 1000, 1000, {{4, 4, 996, 996}}},
        {2, 1000, 1000, {{4, 4, 996, 496}, {4, 504, 996, 996}}},
        {3, 300, 900, {{4, 4, 296, 296}, {4, 304, 296, 596}, {4, 604, 296, 896}}},
        {2, 200, 100, {{4, 4, 196, 46}, {4, 54, 196, 96}}},
    };
    for (const Case& c : cases) {
        const auto zones = MakeDeploymentZones(c.armies, c.w, c.h);
        ASSERT_EQ(zones.size(), c.zones.size()) << c.armies << " armies";
        for (std::size_t i = 0; i < zones.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << c.armies << " armies, zone " << i);
            EXPECT_FLOAT_EQ(zones[i].x0, c.zones[i].x0);
            EXPECT_FLOAT_EQ(zones[i].y0, c.zones[i].y0);
            EXPECT_FLOAT_EQ(zones[i].x1, c.zones[i].x1);
            EXPECT_FLOAT_EQ(zones[i].y1, c.zones[i].y1);
        }
    }
}

TEST(DeploymentZones, ArmiesStartWithTheirFrontCentredInTheirZone)
{
    const auto zones = MakeDeploymentZones(2, 1000, 1000);
    // The x is the zone's centre minus half the second argument: 500 - 100 / 2 = 450; y is the
    // centre of the band.
    EXPECT_EQ(ArmyStartPosition(zones[0], 100), glm::vec2(450, 250));
    EXPECT_EQ(ArmyStartPosition(zones[1], 100), glm::vec2(450, 750));
    // With 0 the point is the zone's centre itself.
    EXPECT_EQ(ArmyStartPosition(zones[1], 0), glm::vec2(500, 750));
}

TEST(DeploymentZones, OutlineRunsCornerToCornerInWhite)
{
    const auto lines = ZoneOutline(Rect{4, 4, 996, 496});
    ASSERT_EQ(lines.size(), 4u);
    // Clockwise corners; line i runs from corner i to the next, and the last line closes back to
    // the first corner.
    const glm::vec3 corners[] = {{4, 4, 0}, {996, 4, 0}, {996, 496, 0}, {4, 496, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].start.position, corners[i]);
        EXPECT_EQ(lines[i].end.position, corners[(i + 1) % 4]);
        EXPECT_EQ(lines[i].start.color, 0xFFFFFFFFu);
        EXPECT_EQ(lines[i].end.color, 0xFFFFFFFFu);
    }
}

// --- Render pass ----------------------------------------------------------------------------------

class ServerRender : public GLContextTest {
protected:
    Module module;
    // No clock is passed, so this server uses its own.
    FieldSimServer server{module};
};

TEST_F(ServerRender, DeploymentWithoutArmiesDrawsNoZonesAndTheGridShowsWhenAsked)
{
    Camera camera({0.0f, 0.0f, 0.0f}, 256.0f, 256.0f);
    // 256 pixels over 8 units is 32 pixels per unit.
    camera.SetViewSize({8.0f, 8.0f}); // 32 pixels per cell of the default 128-cell grid
    // Every flag off, the initial drawing flags included; only deployment is then turned on.
    server.ClearFlags(~u64{0});
    server.SetFlags(SIM_DEPLOYMENT);
    {
        LogCapture log; // the white texture is looked up by the first Render
        server.Render(camera);
    }
    // With no armies there are no zones, so the frame stays black.
    for (u32 pixel : ReadAll()) ASSERT_TRUE(rtest::ColorNear(pixel, 0xFF000000u));

    server.SetFlags(DRAW_GRID);
    server.Render(camera);
    // 64 pixels is two cells in; the line may land on either column beside that edge.
    EXPECT_TRUE(ReadPixel(63, 16) == 0xFF0000FFu || ReadPixel(64, 16) == 0xFF0000FFu);
    // 48 pixels, halfway across a cell, stays black.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(48, 16), 0xFF000000u));
}

} // namespace
