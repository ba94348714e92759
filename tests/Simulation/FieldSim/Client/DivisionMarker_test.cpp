/*
 * Tests the marker built for a division. MakeDivisionMarker takes a formation, centre, status,
 * team and type, and DivisionMarkerOf fills the same fields from a Division. In these cases the
 * colour follows the status, the archers flag follows the type, and the radius follows the
 * formation. Centre, team and formation pass through unchanged.
 */
#include "Simulation/FieldSim/Client/DivisionMarker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

namespace {

TEST(DivisionMarker, ColourRadiusAndArchers) {
    // 20 soldiers on a front 10 long, separation 1: 10 wide, 2 deep.
    const Formation wide({{0, 0}, {10, 0}}, 20, 1.0f);
    // 20 soldiers 2 per row: 2 wide, 10 deep.
    const Formation deep({{0, 0}, {2, 0}}, 20, 1.0f);
    // A formation of 4 soldiers, for the smaller radius.
    const Formation small({{0, 0}, {4, 0}}, 4, 1.0f);
    struct Case {
        const char* name;
        const Formation& formation;
        DivisionStatus status;
        i32 type;
        u32 colour;
        float radius;
        bool archers;
    };
    // IDLE and MOVING give one colour, and ENGAGING and IN_COMBAT the other, whatever the type.
    // Both 20-soldier formations, wide or deep, get radius 15; the 4-soldier one gets 12.
    const Case cases[] = {
        {"idle infantry", wide, DivisionStatus::IDLE, DivisionType::INFANTRY, 0xFFFFFFFFu, 15.0f, false},
        {"moving", wide, DivisionStatus::MOVING, DivisionType::INFANTRY, 0xFFFFFFFFu, 15.0f, false},
        {"engaging", wide, DivisionStatus::ENGAGING, DivisionType::CAVALRY, 0xFF0000FFu, 15.0f, false},
        {"fighting archers, deeper than wide", deep, DivisionStatus::IN_COMBAT, DivisionType::ARCHERS, 0xFF0000FFu, 15.0f, true},
        {"idle archers", small, DivisionStatus::IDLE, DivisionType::ARCHERS, 0xFFFFFFFFu, 12.0f, true},
    };
    for (const Case& c : cases) {
        const DivisionMarker m = MakeDivisionMarker(c.formation, {5, 6}, c.status, 3, c.type);
        EXPECT_EQ(m.color, c.colour) << c.name;
        EXPECT_FLOAT_EQ(m.radius, c.radius) << c.name;
        EXPECT_EQ(m.archers, c.archers) << c.name;
        EXPECT_EQ(m.team, 3) << c.name;
        EXPECT_EQ(m.center, glm::vec2(5, 6)) << c.name;
        // Only the formation's end point is compared, as a check that the marker carries the given
        // formation.
        EXPECT_EQ(m.formation.GetSegment().b, c.formation.GetSegment().b) << c.name;
    }
}

TEST(DivisionMarker, FromADivision) {
    std::vector<ecs::entity> agents;
    for (u32 i = 0; i < 8; ++i) agents.push_back(ecs::make_entity(i, 0));
    const Formation formation({{0, 0}, {4, 0}}, 8, 1.0f);
    // An archer division of 8 soldiers on team 2, built on the same formation as the markers
    // below.
    const Division archers(agents, 2, DivisionType::ARCHERS, DivisionAI(DivisionArcherAI(60)), formation);
    const DivisionMarker m = DivisionMarkerOf(archers);
    EXPECT_EQ(m.team, 2);
    EXPECT_TRUE(m.archers);
    EXPECT_EQ(m.color, MARKER_CALM_COLOUR) << "a new division is idle";
    EXPECT_FLOAT_EQ(m.radius, 12.0f);
    EXPECT_EQ(m.center, archers.GetCenterOfMass());
    EXPECT_EQ(m.formation.GetSize(), 8);
    // The status as a number means the same.
    EXPECT_EQ(MakeDivisionMarker(formation, {0, 0}, 2, 0, DivisionType::INFANTRY).color, MARKER_ENGAGED_COLOUR);
    EXPECT_EQ(MakeDivisionMarker(formation, {0, 0}, 1, 0, DivisionType::INFANTRY).color, MARKER_CALM_COLOUR);
}

}  // namespace
