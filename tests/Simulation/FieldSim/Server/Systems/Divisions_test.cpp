#include "Simulation/FieldSim/Server/Systems/Divisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

using namespace divtest;
using AI = DivisionInfantryAI;

// n one-soldier divisions whose statistics have never been refreshed (the soldier stands idle, so a
// refresh shows as an idle count of 1) and whose machines hold a pending go-to order (a step shows as
// S_MOVING). by_position[k] is the division at walk position k: the storage is walked from its most
// recently added element, so the last one created is position 0.
struct DivisionsWorld {
    explicit DivisionsWorld(std::size_t n)
    {
        std::vector<ecs::entity> created;
        for (std::size_t i = 0; i < n; ++i) {
            const ecs::entity d = MakeDivision(w.reg, {.agents = 1, .front = {{float(i) * 3, 0}, {float(i) * 3 + 1, 0}}});
            MakeIdle(w.reg, w.reg.get<Division>(d).GetAgents()[0]);
            std::get<AI>(w.reg.get<Division>(d).GetAI()).m_pending_event = AI::E_GOTO_CMD{};
            created.push_back(d);
        }
        by_position.assign(created.rbegin(), created.rend());
    }

    bool Refreshed(std::size_t k) const { return w.reg.get<Division>(by_position[k]).GetIdleCount() == 1; }
    bool Stepped(std::size_t k) const
    {
        return std::holds_alternative<AI::S_MOVING>(std::get<AI>(w.reg.get<Division>(by_position[k]).GetAI()).m_state);
    }
    // Forgets which were refreshed and stepped.
    void Reset()
    {
        for (ecs::entity d : by_position) {
            Division& division = w.reg.get<Division>(d);
            MakeFighting(w.reg, division.GetAgents()[0]);
            division.UpdateStats(w.reg); // idle 0 now
            MakeIdle(w.reg, division.GetAgents()[0]);
            auto& ai = std::get<AI>(division.GetAI());
            ai.m_state = AI::S_IDLE{};
            ai.m_pending_event = AI::E_GOTO_CMD{};
        }
    }
    std::vector<std::size_t> RefreshedPositions() const
    {
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < by_position.size(); ++k)
            if (Refreshed(k)) out.push_back(k);
        return out;
    }
    std::vector<std::size_t> SteppedPositions() const
    {
        std::vector<std::size_t> out;
        for (std::size_t k = 0; k < by_position.size(); ++k)
            if (Stepped(k)) out.push_back(k);
        return out;
    }

    SimTestWorld w;
    std::vector<ecs::entity> by_position;
};

using Positions = std::vector<std::size_t>;

// Divisions are never removed in a battle, so a cursor at or past their number is a broken invariant.
TEST(DivisionsSystemDeathTest, ACursorPastTheLastDivisionAsserts)
{
    DivisionsWorld world(3);
    systems::Divisions system;
    system.m_last_division = 3;
    SimContext ctx = world.w.Context();
    EXPECT_DEATH(system.step(ctx), "Systems/Divisions.*m_last_division < sz");
}

TEST(DivisionsSystem, DivisionsPerTickGrowsFromThirtyTwoDivisions)
{
    struct Case {
        u64 n;
        u64 p;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{31, 1}, Case{32, 2}, Case{47, 2}, Case{48, 3}, Case{160, 10}})
        EXPECT_EQ(systems::Divisions::DivisionsPerTick(c.n), c.p) << c.n;
}

TEST(DivisionsSystem, TheChangeOfTheSliceIsReportedOnce)
{
    DivisionsWorld world(32);
    systems::Divisions system;
    SimContext ctx = world.w.Context();
    LogCapture log;
    system.step(ctx);
    system.step(ctx);
    EXPECT_EQ(log.Text(), "SERVER INFO: Changing divisions per tick from 1 to 2\n");
    EXPECT_EQ(system.m_divisions_per_tick, 2u);
}

// Three divisions: each tick refreshes the cursor's division and steps the next one.
TEST(DivisionsSystem, ThreeDivisionsRoundRobin)
{
    struct Tick {
        Positions refreshed;
        Positions stepped;
        u64 cursor_after;
    };
    const Tick ticks[] = {{{0}, {1}, 1}, {{1}, {2}, 2}, {{2}, {0}, 0}, {{0}, {1}, 1}};
    DivisionsWorld world(3);
    systems::Divisions system;
    for (const Tick& t : ticks) {
        world.Reset();
        SimContext ctx = world.w.Context();
        system.step(ctx);
        EXPECT_EQ(world.RefreshedPositions(), t.refreshed);
        EXPECT_EQ(world.SteppedPositions(), t.stepped);
        EXPECT_EQ(system.m_last_division, t.cursor_after);
    }
}

// Slices that run past the last position wrap to the first ones.
TEST(DivisionsSystem, SlicesWrapAroundTheEnd)
{
    struct Case {
        const char* name;
        std::size_t n;
        u64 cursor;
        Positions refreshed;
        Positions stepped;
        u64 cursor_after;
    };
    const Case cases[] = {
        {"40 divisions, cursor on the last", 40, 39, {0, 39}, {0, 1}, 1},
        {"40 divisions, cursor on the one before", 40, 38, {38, 39}, {0, 39}, 0},
        {"48 divisions, three per tick", 48, 46, {0, 46, 47}, {0, 1, 47}, 1},
        {"one division", 1, 0, {0}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DivisionsWorld world(c.n);
        systems::Divisions system;
        system.m_last_division = c.cursor;
        SimContext ctx = world.w.Context();
        system.step(ctx);
        EXPECT_EQ(world.RefreshedPositions(), c.refreshed);
        EXPECT_EQ(world.SteppedPositions(), c.stepped);
        EXPECT_EQ(system.m_last_division, c.cursor_after);
    }
}

// Deployment refreshes the divisions the battle would step, never steps a machine, and leaves the
// cursor where the battle's first slice picks up.
TEST(DivisionsSystem, DeploymentOnlyRefreshesAndSharesTheCursor)
{
    DivisionsWorld world(3);
    systems::Divisions system;
    SimContext ctx = world.w.Context();

    system.step_serial(ctx);
    EXPECT_EQ(world.RefreshedPositions(), Positions{1});
    EXPECT_TRUE(world.SteppedPositions().empty());
    EXPECT_EQ(system.m_last_division, 1u);

    world.Reset();
    system.step(ctx);
    EXPECT_EQ(world.RefreshedPositions(), Positions{1});
    EXPECT_EQ(world.SteppedPositions(), Positions{2});
}

TEST(DivisionsSystem, DeploymentWithManyDivisionsRefreshesAWholeSlice)
{
    DivisionsWorld world(40);
    systems::Divisions system;
    system.m_last_division = 38;
    SimContext ctx = world.w.Context();
    LogCapture log;
    system.step_serial(ctx);
    EXPECT_EQ(world.RefreshedPositions(), (Positions{0, 39}));
    EXPECT_TRUE(world.SteppedPositions().empty());
    EXPECT_EQ(system.m_last_division, 0u);
    EXPECT_TRUE(log.Contains("SERVER INFO: Changing divisions per tick from 1 to 2\n"));
}

TEST(DivisionsSystem, NoDivisionsNothingButTheTimer)
{
    SimTestWorld w;
    systems::Divisions system;
    system.m_step_ms = -1.0f;
    SimContext ctx = w.Context();
    LogCapture log;
    system.step(ctx);
    EXPECT_GE(system.m_step_ms, 0.0f);
    system.m_step_ms = -1.0f;
    system.step_serial(ctx);
    EXPECT_GE(system.m_step_ms, 0.0f);
    EXPECT_TRUE(log.Text().empty());
    EXPECT_EQ(system.m_last_division, 0u);
    EXPECT_EQ(system.m_divisions_per_tick, 1u);
}

} // namespace
