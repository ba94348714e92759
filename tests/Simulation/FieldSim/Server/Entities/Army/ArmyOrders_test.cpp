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
            world.reg.get<Division>(d).Deploy(world.reg, Segment({x - 1.0f, 0.5f}, {x + 3.0f, 0.5f}));
            divisions.push_back(d);
        }
        army = world.reg.create();
        world.reg.emplace<Army>(army, std::move(divisions), Segment({-1, 0.5f}, {11, 0.5f}), glm::vec2(0.0f), 0);
    }

    Army& A() { return world.reg.get<Army>(army); }
    Division& D(int i) { return world.reg.get<Division>(A().GetDivisions()[static_cast<std::size_t>(i)]); }
    void SetState(int i, DivisionInfantryAI::State state)
    {
        std::get<DivisionInfantryAI>(D(i).GetAI().AsVariant()).m_state = state;
    }
    void Kill(int i, int soldiers)
    {
        for (int k = 0; k < soldiers; ++k) world.reg.get<component::Health>(D(i).GetAgents()[static_cast<std::size_t>(k)]).hp = 0;
        D(i).UpdateStats(world.reg);
    }
    // In push order.
    std::vector<SimCommandDivisionReform> PushedReforms() const
    {
        std::vector<SimCommandEntry> entries = world.cmds.Snapshot();
        std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
        std::vector<SimCommandDivisionReform> out;
        for (const SimCommandEntry& entry : entries)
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
    EXPECT_EQ(A().CountSoldiers(ctx), 12);
    Kill(0, 3);
    Kill(2, 4);
    EXPECT_EQ(A().CountSoldiers(ctx), 5);
    EXPECT_FLOAT_EQ(A().GetFrontWidth(ctx), Army::FrontWidthFor(5));
}

TEST_F(ArmyOrdersTest, ReformSharesTheFrontAmongTheLivingDivisions)
{
    Kill(1, 4); // a dead division gets no piece: it would stand as a gap in the line
    SimContext ctx = world.Context();
    const Segment front({0, 50}, {30, 50});
    A().Reform(ctx, front);
    EXPECT_EQ(A().GetFront().a, front.a);
    EXPECT_EQ(A().GetFront().b, front.b);

    const std::vector<Division> living = {D(0), D(2)};
    const std::vector<ecs::entity> ids = {A().GetDivisions()[0], A().GetDivisions()[2]};
    const auto expected = PackDivisions(front, living, ids);
    const std::vector<SimCommandDivisionReform> pushed = PushedReforms();
    ASSERT_EQ(pushed.size(), 2u);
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

// The advance keeps the front's direction and puts its midpoint on the point; it is as long as the
// current front, but never longer than the living divisions fill (three divisions of 4 soldiers, 1
// apart: 12). The pieces of divisions that cannot fill a front are laid from its start, so a longer
// front would leave the survivors off to one side of the point.
TEST_F(ArmyOrdersTest, MoveToPutsTheLivingOnAFrontCentredOnThePoint)
{
    struct Case {
        const char* what;
        float front_length; // of the army's front before the advance
        std::vector<int> wiped;
        float a_x, b_x; // of the front afterwards, at y 40.5
    };
    const std::vector<Case> cases = {
        {"a front they fill", 12.0f, {}, 99.0f, 111.0f},
        {"a front they once filled, before losses", 40.0f, {}, 99.0f, 111.0f},
        {"a shorter front", 6.0f, {}, 102.0f, 108.0f},
        {"one division wiped out", 12.0f, {2}, 101.0f, 109.0f},
        {"every division wiped out", 12.0f, {0, 1, 2}, 105.0f, 105.0f},
    };
    // Losses are kept from one case to the next: the cases that wipe divisions out come last.
    for (const Case& c : cases) {
        const std::size_t before = PushedReforms().size();
        std::vector<ecs::entity> divisions = A().GetDivisions();
        world.reg.get<Army>(army) = Army(std::move(divisions), Segment({-1.0f, 0.5f}, {c.front_length - 1.0f, 0.5f}), {}, 0);
        for (const int i : c.wiped) Kill(i, 4);
        SimContext ctx = world.Context();
        A().MoveTo(ctx, {105.0f, 40.5f});
        EXPECT_EQ(A().GetFront().a, glm::vec2(c.a_x, 40.5f)) << c.what;
        EXPECT_EQ(A().GetFront().b, glm::vec2(c.b_x, 40.5f)) << c.what;
        std::vector<SimCommandDivisionReform> pushed = PushedReforms();
        pushed.erase(pushed.begin(), pushed.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(pushed.size(), 3u - c.wiped.size()) << c.what;
        for (const SimCommandDivisionReform& r : pushed) {
            EXPECT_EQ(r.formation.a.y, 40.5f) << c.what;
            EXPECT_GE(r.formation.a.x, c.a_x) << c.what;
            EXPECT_LE(r.formation.b.x, c.b_x) << c.what;
        }
    }
}

} // namespace
