// Division orders through the battle's command queue: pre-step in the first tick that sees the order,
// slots computed meanwhile, handler at the stamped tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "DivisionFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

using namespace divtest;

void Tick(SimTestWorld& w, u64 tick)
{
    SimContext ctx = w.Context(tick);
    w.cmds.Execute(ctx);
}

TEST(DivisionCommands, ReformIsPreparedInTheNextTickAndExecutedAtItsStamp)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 10, .front = {{0, 0}, {5, 0}}});
    Arrange(w.reg, div, {.alive = 7, .idle = 7, .in_formation = 7});
    Division& d = w.reg.get<Division>(div);
    const std::vector<ecs::entity> survivors(d.GetAgents().begin(), d.GetAgents().begin() + 7);
    std::vector<glm::vec2> goals_before;
    for (ecs::entity a : survivors) goals_before.push_back(Goal(w.reg, a));
    const Segment new_front{{20, 40}, {27, 40}};

    Tick(w, 0);
    w.cmds.Push(SimCommandDivisionReform{div, new_front}); // stamped 15

    Tick(w, 1);
    EXPECT_EQ(d.GetFormation().GetSize(), 7) << "the pre-step sizes the formation to the living";
    EXPECT_EQ(w.cmds.GetPendingCount(), 1u);
    for (u64 t = 2; t < 15; ++t) Tick(w, t);
    for (std::size_t i = 0; i < survivors.size(); ++i) EXPECT_EQ(Goal(w.reg, survivors[i]), goals_before[i]);
    EXPECT_NE(d.GetFormation().GetSegment().a, new_front.a);

    Tick(w, 15);
    EXPECT_EQ(w.cmds.GetPendingCount(), 0u);
    EXPECT_EQ(d.GetFormation().GetSegment().a, new_front.a);
    const std::vector<glm::vec2> slots = d.GetFormation().GetSlotPositions();
    ASSERT_EQ(slots.size(), 7u);
    std::set<std::pair<float, float>> taken;
    for (ecs::entity a : survivors) {
        const glm::vec2 g = Goal(w.reg, a);
        EXPECT_NE(std::find(slots.begin(), slots.end(), g), slots.end());
        taken.insert({g.x, g.y});
    }
    EXPECT_EQ(taken.size(), 7u);
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI::E_REFORM_CMD>(
        std::get<DivisionInfantryAI>(d.GetAI()).m_pending_event));
}

TEST(DivisionCommands, AttackTurnsTheDivisionToFaceItsTarget)
{
    SimTestWorld w;
    const ecs::entity own = MakeDivision(w.reg, {.agents = 12, .front = {{0, 0}, {6, 0}}});
    const ecs::entity enemy = MakeDivision(w.reg, {.agents = 4, .team = 1, .front = {{-40, 0}, {-38, 0}}});
    Division& d = w.reg.get<Division>(own);
    const glm::vec2 centre = d.GetCenterOfMass();
    const glm::vec2 enemy_centre = w.reg.get<Division>(enemy).GetCenterOfMass();
    const Segment expected = d.GetFacingSegment(enemy_centre);

    Tick(w, 0);
    w.cmds.Push(SimCommandDivisionAttack{own, enemy});
    for (u64 t = 1; t <= 15; ++t) Tick(w, t);

    // Perpendicular to the line to the target, ranks away from it, the rectangle still around the centre.
    const Formation& f = d.GetFormation();
    EXPECT_NEAR(f.GetSegment().a.x, expected.a.x, 1e-4f);
    EXPECT_NEAR(f.GetSegment().a.y, expected.a.y, 1e-4f);
    EXPECT_NEAR(f.GetSegment().Normal().x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.GetCenter().x, centre.x, 1e-4f);
    EXPECT_NEAR(f.GetCenter().y, centre.y, 1e-4f);
    for (ecs::entity a : d.GetAgents()) {
        const glm::vec2 g = Goal(w.reg, a);
        EXPECT_TRUE(f.Contains(g)) << g.x << ", " << g.y;
    }
    const auto& ai = std::get<DivisionInfantryAI>(d.GetAI());
    EXPECT_EQ(ai.m_target, enemy);
}

TEST(DivisionCommands, GoToStartsNoSlotComputation)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 4, .front = {{0, 0}, {4, 0}}});
    const Division& d = w.reg.get<Division>(div);

    Tick(w, 0);
    w.cmds.Push(SimCommandDivisionGoto{div, {10, 10}, ecs::null});
    Tick(w, 1);
    EXPECT_EQ(w.cmds.GetPendingCount(), 0u);
    for (u64 t = 2; t <= 15; ++t) Tick(w, t);

    EXPECT_EQ(d.GetFormation().GetSegment().Midpoint(), glm::vec2(10, 10));
}

} // namespace
