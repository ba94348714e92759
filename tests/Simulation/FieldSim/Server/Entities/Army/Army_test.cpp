#include "Simulation/FieldSim/Server/Entities/Army/Army.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>

#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

// An army with no divisions, a front and a centre of our choosing.
Army At(glm::vec2 center, const Segment& front, i32 team = 0)
{
    return Army({}, front, center, team);
}

TEST(ArmyFrontWidth, GrowsThenSawsThenGrowsUpToTheCap)
{
    const std::vector<std::pair<i32, float>> cases = {
        {0, 0.0f},      {100, 25.0f},   {199, 49.75f}, {200, 50.0f},  {299, 74.75f}, {300, 50.0f},
        {999, 55.5f},   {1099, 54.95f}, {1100, 55.0f}, {15999, 799.95f}, {16000, 800.0f}, {40000, 800.0f},
    };
    for (const auto& [soldiers, width] : cases) EXPECT_FLOAT_EQ(Army::FrontWidthFor(soldiers), width) << soldiers;
}

TEST(ArmyFacingSegment, RunsThroughTheCentreWithRanksAwayFromTheTarget)
{
    const Army army = At({10.0f, 20.0f}, Segment({0, 0}, {10, 0}));
    const std::vector<glm::vec2> targets = {{60, 20}, {10, -30}, {-5, 40}, {10.5f, 20.25f}};
    for (const glm::vec2 target : targets) {
        const Segment s = army.GetFacingSegment(target, 30.0f);
        EXPECT_NEAR(s.Midpoint().x, 10.0f, 1e-4f);
        EXPECT_NEAR(s.Midpoint().y, 20.0f, 1e-4f);
        EXPECT_NEAR(s.Length(), 30.0f, 1e-4f);
        const glm::vec2 away = glm::normalize(glm::vec2(10.0f, 20.0f) - target);
        EXPECT_NEAR(s.Normal().x, away.x, 1e-5f) << target.x << ", " << target.y;
        EXPECT_NEAR(s.Normal().y, away.y, 1e-5f) << target.x << ", " << target.y;
    }
}

TEST(ArmyFacingSegment, ATargetOnTheCentreKeepsTheCurrentFacing)
{
    // Front running -y: its ranks extend along +x.
    const Army turned = At({5.0f, 5.0f}, Segment({0, 10}, {0, 0}));
    const Segment s = turned.GetFacingSegment({5.0f, 5.0f}, 8.0f);
    EXPECT_FLOAT_EQ(s.Normal().x, 1.0f);
    EXPECT_FLOAT_EQ(s.Normal().y, 0.0f);
    EXPECT_FLOAT_EQ(s.Length(), 8.0f);
    EXPECT_EQ(s.Midpoint(), glm::vec2(5.0f, 5.0f));

    // A front without direction: the deployment facing (ranks along +y).
    const Army collapsed = At({1.0f, 1.0f}, Segment({3, 3}, {3, 3}));
    const Segment c = collapsed.GetFacingSegment({1.0f, 1.0f}, 4.0f);
    EXPECT_EQ(c.a, glm::vec2(-1.0f, 1.0f));
    EXPECT_EQ(c.b, glm::vec2(3.0f, 1.0f));
    EXPECT_EQ(c.Normal(), glm::vec2(0.0f, 1.0f));
}

TEST(ArmyNeedsToTurn, UnlessTheEnemyIsWellAheadOfWhereTheArmyStands)
{
    // Centre (5, 3) behind a front from (0, 0) to (10, 0): ranks along +y, facing -y.
    const Army army = At({5.0f, 3.0f}, Segment({0, 0}, {10, 0}));
    const std::vector<std::tuple<glm::vec2, bool, const char*>> cases = {
        {{5, -50}, false, "straight ahead"},
        {{5, 50}, true, "straight behind"},
        {{-25, 43}, true, "behind at cos -0.8"},
        {{55, 3}, true, "level with the centre"},
        {{-25, -37}, false, "ahead at cos exactly 0.8"},
        {{-35, -27}, true, "ahead at cos 0.6"},
        {{5.5f, 3.5f}, false, "within one unit of the centre"},
    };
    for (const auto& [target, turn, what] : cases) EXPECT_EQ(army.NeedsToTurn(target, 0.8f), turn) << what;

    // Marching on a front planned past the enemy: the enemy is still ahead of the army itself.
    const Army marching = At({5.0f, 100.0f}, Segment({0, 0}, {10, 0}));
    EXPECT_FALSE(marching.NeedsToTurn({5, 50}, 0.8f));
}

TEST(ArmyFindClosestEnemyArmy, NearestArmyOfAnotherTeam)
{
    SimTestWorld world;
    auto add = [&](glm::vec2 center, i32 team) {
        const ecs::entity e = world.reg.create();
        world.reg.emplace<Army>(e, std::vector<ecs::entity>{}, Segment(), center, team);
        return e;
    };
    const ecs::entity self = add({0, 0}, 0);
    const ecs::entity friend_army = add({1, 0}, 0); // nearer to self than any enemy
    const ecs::entity far_enemy = add({0, 30}, 2);
    const ecs::entity near_enemy = add({10, 10}, 1);
    SimContext ctx = world.Context();
    EXPECT_EQ(world.reg.get<Army>(self).FindClosestEnemyArmy(ctx, self), near_enemy);
    EXPECT_EQ(world.reg.get<Army>(friend_army).FindClosestEnemyArmy(ctx, friend_army), near_enemy);
    // Team 0 is the enemy of team 1: the friend of self is what near_enemy finds nearest.
    EXPECT_EQ(world.reg.get<Army>(near_enemy).FindClosestEnemyArmy(ctx, near_enemy), friend_army);
    EXPECT_EQ(world.reg.get<Army>(far_enemy).FindClosestEnemyArmy(ctx, far_enemy), near_enemy);

    // Equally far: the armies are examined from the last stored, and only a strictly nearer one replaces
    // the best, so the army stored last wins.
    const ecs::entity tie = add({-10, -10}, 3);
    EXPECT_EQ(world.reg.get<Army>(self).FindClosestEnemyArmy(ctx, self), tie);
}

TEST(ArmyFindClosestEnemyArmy, NullWhenAlone)
{
    SimTestWorld world;
    const ecs::entity self = world.reg.create();
    world.reg.emplace<Army>(self, std::vector<ecs::entity>{}, Segment(), glm::vec2(0.0f), 0);
    SimContext ctx = world.Context();
    EXPECT_EQ(world.reg.get<Army>(self).FindClosestEnemyArmy(ctx, self), ecs::null);
}

TEST(ArmyDebugLines, FrontFacingAndCentreCross)
{
    struct Emitted {
        glm::vec2 from, to;
        u32 color;
        bool operator==(const Emitted&) const = default;
    };
    const Army army = At({5.0f, 3.0f}, Segment({0, 0}, {10, 0}));
    std::vector<Emitted> lines;
    army.DebugLines([&](glm::vec2 from, glm::vec2 to, u32 color) { lines.push_back({from, to, color}); });
    const std::vector<Emitted> expected = {
        {{0, 0}, {10, 0}, 0xff00ff00u},
        {{5, 0}, {5, -10}, 0xff00ff00u},
        {{4.5f, 2.5f}, {5.5f, 3.5f}, 0xffffffffu},
        {{4.5f, 3.5f}, {5.5f, 2.5f}, 0xffffffffu},
    };
    EXPECT_EQ(lines, expected);
}

} // namespace
