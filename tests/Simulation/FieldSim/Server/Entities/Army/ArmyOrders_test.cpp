// The army reading its divisions (update, soldier count) and re-forming them.
#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

#include "ArmyFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

using armytest::SoundBank;
using armytest::Template;

// An army of three divisions of 4 soldiers, one beside the other: centres of mass (1, 1), (5, 1), (9, 1).
class ArmyOrdersTest : public ::testing::Test {
protected:
    ArmyOrdersTest()
    {
        std::vector<ecs::entity> divisions;
        for (int i = 0; i < 3; ++i) {
            const ecs::entity d = Template(sounds, 4).Build(world.reg, sounds.audio);
            const float x = 4.0f * static_cast<float>(i);
            // With x = 4i the segments are (-1..3), (3..7) and (7..11), each 4 wide at y 0.5, so
            // together they cover the army front from -1 to 11.
            world.reg.get<Division>(d).Deploy(world.reg, Segment({x - 1.0f, 0.5f}, {x + 3.0f, 0.5f}));
            divisions.push_back(d);
        }
        army = world.reg.create();
        // The army is on team 0 and its front spans all three segments.
        world.reg.emplace<Army>(army, std::move(divisions), Segment({-1, 0.5f}, {11, 0.5f}), glm::vec2(0.0f), 0);
    }

    Army& A() { return world.reg.get<Army>(army); }
    Division& D(int i) { return world.reg.get<Division>(A().GetDivisions()[static_cast<std::size_t>(i)]); }
    // std::get throws bad_variant_access unless the division's AI variant holds a
    // DivisionInfantryAI.
    void SetState(int i, DivisionInfantryAI::State state)
    {
        std::get<DivisionInfantryAI>(D(i).GetAI().AsVariant()).m_state = state;
    }
    // The first k agents are set to 0 hp, then UpdateStats refreshes the alive count that the army
    // reads; without it the division would still count its dead.
    void Kill(int i, int soldiers)
    {
        for (int k = 0; k < soldiers; ++k) world.reg.get<component::Health>(D(i).GetAgents()[static_cast<std::size_t>(k)]).hp = 0;
        D(i).UpdateStats(world.reg);
    }
    // Reform and MoveTo only queue reform commands, so this reads the queue's snapshot and keeps
    // only those commands.
    std::vector<SimCommandDivisionReform> PushedReforms() const
    {
        std::vector<SimCommandDivisionReform> out;
        for (const SimCommandEntry& entry : world.cmds.Snapshot())
            if (const auto* r = std::get_if<SimCommandDivisionReform>(&entry.command)) out.push_back(*r);
        return out;
    }

    SoundBank sounds;
    SimTestWorld world;
    ecs::entity army = ecs::null;
};

TEST_F(ArmyOrdersTest, CentreIsTheMeanOfTheLivingDivisions)
{
    SimContext ctx = world.Context();
    // Mean of (1, 1), (5, 1) and (9, 1) is (5, 1); once division 2 is dead, the mean of the other
    // two is (3, 1).
    A().Update(ctx);
    EXPECT_EQ(A().GetCenter(), glm::vec2(5.0f, 1.0f));
    Kill(2, 4);
    A().Update(ctx);
    EXPECT_EQ(A().GetCenter(), glm::vec2(3.0f, 1.0f));
    EXPECT_FALSE(A().IsDead());
    Kill(0, 4);
    Kill(1, 4);
    A().Update(ctx);
    EXPECT_TRUE(A().IsDead());
    EXPECT_EQ(A().GetCenter(), glm::vec2(3.0f, 1.0f)) << "kept from the last update with a living division";
}

TEST_F(ArmyOrdersTest, IdleWhileNoLivingDivisionIsBusyWithAnEnemy)
{
    struct Case {
        DivisionInfantryAI::State second;
        bool second_dead;
        bool idle;
    };
    const std::vector<Case> cases = {
        {DivisionInfantryAI::S_IDLE{}, false, true},
        {DivisionInfantryAI::S_MOVING{}, false, true},
        {DivisionInfantryAI::S_FACING_TARGET{}, false, false},
        {DivisionInfantryAI::S_ENGAGING{}, false, false},
        {DivisionInfantryAI::S_COMBAT{}, false, false},
        {DivisionInfantryAI::S_COMBAT{}, true, true},
    };
    // The fixture is not reset between cases, so only division 1 changes. The last case kills it
    // while in combat, and the army is idle again because dead divisions are ignored.
    for (const Case& c : cases) {
        SetState(1, c.second);
        if (c.second_dead) Kill(1, 4);
        SimContext ctx = world.Context();
        A().Update(ctx);
        EXPECT_EQ(A().AllDivisionsIdle(), c.idle) << DivisionInfantryAI::StateName(c.second);
    }
}

TEST_F(ArmyOrdersTest, FreeWhileSomeLivingDivisionIsIdleOrMoving)
{
    struct Case {
        DivisionInfantryAI::State others; // divisions 0 and 2
        DivisionInfantryAI::State second;
        bool second_dead;
        bool free;
    };
    using S = DivisionInfantryAI;
    const std::vector<Case> cases = {
        {S::S_COMBAT{}, S::S_IDLE{}, false, true},
        {S::S_ENGAGING{}, S::S_MOVING{}, false, true},
        {S::S_COMBAT{}, S::S_FACING_TARGET{}, false, false},
        {S::S_COMBAT{}, S::S_IDLE{}, true, false}, // the only idle one is dead
    };
    // Free means some living division is idle or moving. Facing a target does not count, and
    // neither does an idle division that is dead.
    for (const Case& c : cases) {
        SetState(0, c.others);
        SetState(2, c.others);
        SetState(1, c.second);
        if (c.second_dead) Kill(1, 4);
        SimContext ctx = world.Context();
        EXPECT_EQ(A().HasFreeDivision(ctx), c.free) << DivisionInfantryAI::StateName(c.second);
    }
}

TEST_F(ArmyOrdersTest, ReformLeavesADivisionBusyWithAnEnemyToItsFight)
{
    SetState(1, DivisionInfantryAI::S_COMBAT{});
    SetState(2, DivisionInfantryAI::S_MOVING{});
    SimContext ctx = world.Context();
    // Division 1 is in combat, so only divisions 0 and 2 receive a reform. The ids are sorted
    // because the order of the commands is not checked.
    A().Reform(ctx, Segment({0, 50}, {30, 50}));
    std::vector<ecs::entity> ordered;
    for (const SimCommandDivisionReform& r : PushedReforms()) ordered.push_back(r.id);
    std::sort(ordered.begin(), ordered.end());
    std::vector<ecs::entity> expected = {A().GetDivisions()[0], A().GetDivisions()[2]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ordered, expected);
}

TEST_F(ArmyOrdersTest, SoldierCountAndFrontWidthFollowTheLiving)
{
    SimContext ctx = world.Context();
    // 3 × 4 = 12 soldiers. Killing 3 of division 0 and all of division 2 leaves 1 + 4 = 5, which
    // also sets the front width.
    EXPECT_EQ(A().CountSoldiers(ctx), 12);
    Kill(0, 3);
    Kill(2, 4);
    EXPECT_EQ(A().CountSoldiers(ctx), 5);
    EXPECT_FLOAT_EQ(A().GetFrontWidth(ctx), Army::FrontWidthFor(5));
}

TEST_F(ArmyOrdersTest, ReformSharesTheFrontAmongEveryDivision)
{
    Kill(1, 4); // a dead division still gets its piece
    SimContext ctx = world.Context();
    const Segment front({0, 50}, {30, 50});
    A().Reform(ctx, front);
    EXPECT_EQ(A().GetFront().a, front.a);
    EXPECT_EQ(A().GetFront().b, front.b);

    std::vector<Division> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(D(i));
    // The expected pieces come from PackDivisions run on copies of the divisions with the same
    // ids, and each division's queued formation must match its piece.
    const auto expected = PackDivisions(front, copies, A().GetDivisions());
    const std::vector<SimCommandDivisionReform> pushed = PushedReforms();
    ASSERT_EQ(pushed.size(), 3u);
    for (const auto& [division, piece] : expected) {
        bool found = false;
        for (const SimCommandDivisionReform& r : pushed)
            if (r.id == division) {
                found = true;
                EXPECT_EQ(r.formation.a, piece.a);
                EXPECT_EQ(r.formation.b, piece.b);
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(ArmyOrdersTest, MoveToReformsOnTheFrontShiftedOntoThePoint)
{
    SimContext ctx = world.Context();
    // The front (-1..11, 0.5) has its midpoint at (5, 0.5) and is shifted by (100, 40) so the
    // midpoint lands on the point, giving 99..111 at y 40.5.
    A().MoveTo(ctx, {105.0f, 40.5f});
    EXPECT_EQ(A().GetFront().a, glm::vec2(99.0f, 40.5f));
    EXPECT_EQ(A().GetFront().b, glm::vec2(111.0f, 40.5f));
    const std::vector<SimCommandDivisionReform> pushed = PushedReforms();
    ASSERT_EQ(pushed.size(), 3u);
    for (const SimCommandDivisionReform& r : pushed) {
        EXPECT_EQ(r.formation.a.y, 40.5f);
        EXPECT_GE(r.formation.a.x, 99.0f);
        EXPECT_LE(r.formation.b.x, 111.0f);
    }
}

} // namespace
