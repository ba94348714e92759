/*
 * Checks the pure rules behind order input. ArrowLimitsFor and ArrowLimitsOf turn the selected
 * formations into the shortest and longest drag arrow. HoverSquare gives the square a hover tests.
 * OtherTeamDivisions and AttackTarget pick the enemy under the cursor. AttackingDivisions lists
 * which selected divisions attack it.
 */
#include "Simulation/FieldSim/Client/OrderRules.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"
#include "support/EntityAt.h"

namespace {

TEST(OrderRules, ArrowLimitsFromTheSelectedFormations) {
    struct Case {
        const char* name;
        std::vector<Formation> formations;
        float min, max;
    };
    // The expected limits show the rule: each formation adds 2 × separation to the minimum and
    // size × separation to the maximum, then 0.001 is added. For the two divisions that is 2 + 3
    // for the minimum and 20 + 7.5 for the maximum.
    const Case cases[] = {
        {"nothing selected", {}, 0.001f, 0.001f},
        {"one division of 20 at separation 1", {Formation({{0, 0}, {10, 0}}, 20, 1.0f)}, 2.001f, 20.001f},
        {"two divisions",
         {Formation({{0, 0}, {10, 0}}, 20, 1.0f), Formation({{0, 0}, {10, 0}}, 5, 1.5f)},
         2.0f + 3.0f + 0.001f,
         20.0f + 7.5f + 0.001f},
        {"a single soldier: the minimum exceeds the maximum", {Formation({{0, 0}, {1, 0}}, 1, 1.0f)}, 2.001f, 1.001f},
    };
    for (const Case& c : cases) {
        const ArrowLimits l = ArrowLimitsFor(c.formations);
        EXPECT_FLOAT_EQ(l.min_length, c.min) << c.name;
        EXPECT_FLOAT_EQ(l.max_length, c.max) << c.name;
        EXPECT_FLOAT_EQ(l.threshold, 1.0f) << c.name;
    }
    // From the battle screen's division copies.
    const std::vector<Division> copies{
        Division({ecs::make_entity(1, 0), ecs::make_entity(2, 0)}, 0, DivisionType::INFANTRY, DivisionAI{}, Formation({{0, 0}, {2, 0}}, 2, 1.0f)),
        Division({ecs::make_entity(3, 0)}, 0, DivisionType::INFANTRY, DivisionAI{}, Formation({{0, 0}, {1, 0}}, 1, 2.0f))};
    const ArrowLimits from_copies = ArrowLimitsOf(copies);
    // From the copies: the minimum is 2 × 1 + 2 × 2 = 6, and the maximum is 2 × 1 + 1 × 2 = 4.
    EXPECT_FLOAT_EQ(from_copies.min_length, 2.0f + 4.0f + 0.001f);
    EXPECT_FLOAT_EQ(from_copies.max_length, 2.0f + 2.0f + 0.001f);

    // Nothing selected: the capped arrow is never longer than the threshold, so no order results.
    const ArrowLimits none = ArrowLimitsFor({});
    // Both limits are 0.001, so a 50-unit drag is clamped below the threshold of 1.
    EXPECT_LE(ClampArrowLength({{0, 0}, {50, 0}}, none.min_length, none.max_length).Length(), none.threshold);
}

TEST(OrderRules, HoveredEnemiesAndWhoAttacks) {
    const Rect square = HoverSquare({10, 20});
    // The square reaches 0.5 either side of its point, so 10.6 lies outside it.
    EXPECT_TRUE(square.Contains({9.5f, 19.5f}));
    EXPECT_TRUE(square.Contains({10.5f, 20.5f}));
    EXPECT_FALSE(square.Contains({10.6f, 20}));

    const std::map<ecs::entity, int> team{{E(1), 0}, {E(2), 1}, {E(3), 0}, {E(4), 2}};
    const auto team_of = [&](ecs::entity e) { return team.at(e); };
    const std::vector<ecs::entity> found{E(1), E(2), E(3), E(4)};
    // The team-0 entries are dropped and the teams 1 and 2 kept, so the player's team here is 0.
    // The order found is kept.
    const std::vector<ecs::entity> enemies = OtherTeamDivisions(found, PLAYER_TEAM, team_of);
    EXPECT_EQ(enemies, (std::vector<ecs::entity>{E(2), E(4)}));
    EXPECT_EQ(AttackTarget(enemies), E(4)) << "the last one found";
    EXPECT_EQ(AttackTarget({}), ecs::null);

    struct Case {
        const char* name;
        std::vector<ecs::entity> selection;
        ecs::entity target;
        std::vector<ecs::entity> attackers;
    };
    const Case cases[] = {
        {"every selected division attacks", {E(1), E(3)}, E(4), {E(1), E(3)}},
        {"the target itself is skipped", {E(1), E(4), E(3)}, E(4), {E(1), E(3)}},
        {"nothing selected", {}, E(4), {}},
    };
    // The result keeps the order of the selection.
    for (const Case& c : cases) EXPECT_EQ(AttackingDivisions(c.selection, c.target), c.attackers) << c.name;
}

}  // namespace
