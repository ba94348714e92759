#include "Simulation/FieldSim/Server/SoldierBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int NO_DIVISION = -1;
constexpr int NO_TEAM = -2; // an entity in the tree without a component::Team

struct Soldier {
    glm::vec2 at;
    i32 team;
    int division; // a key shared by the soldiers of one division, or NO_DIVISION / NO_TEAM
};

// Soldiers in a registry and a tree over them all, as the tick's tree holds the living.
struct Field {
    ecs::registry reg;
    KdTree tree;

    explicit Field(const std::vector<Soldier>& soldiers, u64 capacity = 1024) : tree(capacity)
    {
        ReserveSimulationStorages(reg);
        std::map<int, std::vector<ecs::entity>> divisions;
        for (const Soldier& s : soldiers) {
            const ecs::entity e = reg.create();
            reg.emplace<component::position>(e, s.at.x, s.at.y, 0.0f);
            reg.emplace<component::Health>(e, 10);
            if (s.division != NO_TEAM) reg.emplace<component::Team>(e, s.team, ecs::null);
            if (s.division >= 0) divisions[s.division].push_back(e);
            tree.m_points.push_back({s.at.x, s.at.y, ecs::to_integral(e)});
        }
        for (const auto& [key, members] : divisions) {
            const ecs::entity d = reg.create();
            const i32 team = reg.get<component::Team>(members.front()).team;
            reg.emplace<Division>(d, members, team, 0, DivisionAI(DivisionArcherAI(10.0f)),
                                  Formation(Segment({0, 0}, {1, 0}), static_cast<i32>(members.size()), 1.0f));
            for (const ecs::entity e : members) reg.get<component::Team>(e).division = d;
        }
        tree.Build(tree.m_points.data(), tree.m_points.size());
    }
};

const SoldierBoxes::Box OWN = [] {
    SoldierBoxes::Box box;
    box.Add({0, 0});
    box.Add({2, 2});
    return box;
}();

// The clearance from (1, 1) among the enemies near the box of team 0 on [0, 2] x [0, 2].
float ClearanceFromTheMiddle(const Field& f, float reach = 100.0f)
{
    SoldierBoxes boxes;
    std::vector<SoldierBoxes::Box> near;
    boxes.EnemiesNear(f.reg, f.tree, 0, OWN, reach, near);
    return SoldierBoxes::Clearance(near, {1, 1});
}

// The clearance is the distance to the nearest box of the soldiers of another team, a ten-thousandth
// short: whichever division (or none) they belong to, whatever their own team's other soldiers do,
// and wherever the rest of their division stands.
TEST(SoldierBoxes, ClearanceIsTheDistanceToTheNearestBoxOfAnotherTeam)
{
    struct Case {
        const char* name;
        std::vector<Soldier> soldiers;
        float gap;
    };
    const Case cases[] = {
        {"nobody", {}, INF},
        {"friends only", {{{3, 0}, 0, 1}, {{0, 3}, 0, NO_DIVISION}}, INF},
        {"an enemy division straight ahead", {{{7, 1}, 1, 1}, {{9, 1.5f}, 1, 1}}, 6.0f},
        {"its box reaches round the corner", {{{5, 6}, 1, 1}, {{9, 1.5f}, 1, 1}}, std::sqrt(16.25f)},
        {"diagonally off the corner", {{{5, 6}, 1, 1}}, std::sqrt(41.0f)},
        {"the nearer of two divisions", {{{12, 0}, 1, 1}, {{-1, -1}, 2, 2}}, std::sqrt(8.0f)},
        {"standing over the point", {{{1, 1}, 1, 1}, {{30, 30}, 1, 1}}, 0.0f},
        {"a division's stray soldier near, its body far", {{{40, 40}, 1, 1}, {{1, 4}, 1, 1}}, 3.0f},
        {"a soldier of no division", {{{40, 40}, 1, 1}, {{1, -3}, 1, NO_DIVISION}}, 4.0f},
        {"an entity of no team is everyone's enemy", {{{40, 40}, 1, 1}, {{-4, 1}, 0, NO_TEAM}}, 5.0f},
        {"a division of two teams counts as an enemy", {{{6, 1}, 0, 1}, {{50, 1}, 1, 1}}, 5.0f},
        {"friends between, the enemy behind them",
         {{{3, 1}, 0, 1}, {{4, 1}, 0, 2}, {{3, 3}, 0, NO_DIVISION}, {{10, 1}, 1, 3}}, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float clearance = ClearanceFromTheMiddle(Field(c.soldiers));
        if (std::isinf(c.gap)) {
            EXPECT_TRUE(std::isinf(clearance)) << clearance;
            continue;
        }
        EXPECT_LE(clearance, c.gap * (1.0f - 0.5e-4f));
        EXPECT_GE(clearance, c.gap * (1.0f - 2e-4f));
    }
}

// A search tests d² < r² in floats. (6, b) lies a float inside 10 of the origin (6² + b² rounds to the
// float below 100) while the square root of that sum rounds up to 10: the clearance must stay below.
TEST(SoldierBoxes, ClearanceStaysBelowWhatASearchFinds)
{
    const float b = std::nextafter(8.0f, 0.0f);
    Field f({{{6.0f, b}, 1, 1}});
    int found = 0;
    f.tree.QueryRadius({0, 0}, 10.0f, [&](const KdTree::node&) { ++found; });
    ASSERT_EQ(found, 1);
    SoldierBoxes boxes;
    std::vector<SoldierBoxes::Box> near;
    SoldierBoxes::Box origin;
    origin.Add({0, 0});
    boxes.EnemiesNear(f.reg, f.tree, 0, origin, 10.0f, near);
    EXPECT_LT(SoldierBoxes::Clearance(near, {0, 0}), 10.0f);
}

// The tree's nodes are taken in blocks, each on its own: a division spread over all of them is one
// box, its nearest soldier wherever he falls.
TEST(SoldierBoxes, ADivisionSpreadOverTheWholeTreeIsOneBox)
{
    std::vector<Soldier> soldiers;
    for (int i = 0; i < 30000; ++i)
        soldiers.push_back({{100.0f + static_cast<float>(i % 200), 100.0f + static_cast<float>(i / 200)}, 1, 1});
    // Without him the division's box would lie sqrt(2) x 99 away.
    const std::pair<glm::vec2, float> nears[] = {{{-7, 1}, 0.0f}, {{1, 9}, 8.0f}, {{300, 1}, 99.0f}};
    for (const auto& [near, gap] : nears) {
        SCOPED_TRACE(near.x);
        std::vector<Soldier> with = soldiers;
        with.insert(with.begin() + 12345, {near, 1, 1});
        const float clearance = ClearanceFromTheMiddle(Field(with, 1 << 15), 200.0f);
        EXPECT_LE(clearance, gap);
        EXPECT_GE(clearance, gap * (1.0f - 2e-4f));
    }
}

// Only the boxes within reach are near, and the boxes follow the tree: built again once it is.
TEST(SoldierBoxes, GivesTheBoxesWithinReachOfTheTreeAsItStands)
{
    Field f({{{12, 1}, 1, 1}, {{1, 40}, 2, 2}});
    SoldierBoxes boxes;
    std::vector<SoldierBoxes::Box> near;
    boxes.EnemiesNear(f.reg, f.tree, 0, OWN, 10.0f, near);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].low, glm::vec2(12, 1));
    boxes.EnemiesNear(f.reg, f.tree, 0, OWN, 9.99f, near);
    EXPECT_TRUE(near.empty());

    const ecs::entity e = f.reg.create();
    f.reg.emplace<component::Team>(e, 2, ecs::null);
    f.tree.m_points.push_back({2.5f, 2.5f, ecs::to_integral(e)});
    f.tree.Build(f.tree.m_points.data(), f.tree.m_points.size());
    boxes.EnemiesNear(f.reg, f.tree, 0, OWN, 1.0f, near);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].low, glm::vec2(2.5f, 2.5f));
}

} // namespace
