/*
 * Checks the instance data the scene draws. SelectedRings gives one ring per selected soldier.
 * BuildMarkerBatch turns each division marker into four outline lines in its team colour, one
 * arrow from its centre of mass to the middle of its front coloured by status, and, for archers
 * only, a range circle. Every line and arrow is laid flat at z = 0.
 */
#include "Simulation/FieldSim/Client/SceneInstances.h"

#include <gtest/gtest.h>

#include "Simulation/FieldSim/Client/TeamColour.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

namespace {

TEST(SceneInstances, SelectedRingsSitUnderEachSoldier) {
    const glm::vec3 positions[] = {{1, 2, 3}, {4, 5, 6}};
    // Each input position gives a ring centred on it.
    const std::vector<CircleInstance> rings = SelectedRings(positions);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[1].center, glm::vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(rings[1].radius, 0.3f);
    EXPECT_FLOAT_EQ(rings[1].param, 0.9f);
    EXPECT_EQ(rings[1].color, 0xFF00FF00u);
    EXPECT_TRUE(SelectedRings({}).empty());
}

TEST(SceneInstances, MarkersGiveEdgesArrowsAndArcherRings) {
    const Formation infantry({{0, 0}, {10, 0}}, 20, 1.0f);  // 10 wide, 2 deep
    const Formation archers({{20, 20}, {20, 24}}, 8, 1.0f); // front along +y, 4 wide, 2 deep
    const DivisionMarker markers[] = {
        MakeDivisionMarker(infantry, {5, 1}, DivisionStatus::IDLE, 1, DivisionType::INFANTRY),
        MakeDivisionMarker(archers, {19, 22}, DivisionStatus::ENGAGING, 9, DivisionType::ARCHERS),
    };
    const MarkerBatch batch = BuildMarkerBatch(markers);

    // Four outline edges per marker: 2 × 4 = 8.
    ASSERT_EQ(batch.lines.size(), 8u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(batch.lines[i].start.color, TeamColour(1));
        EXPECT_EQ(batch.lines[4 + i].end.color, TeamColour(9));
        EXPECT_EQ(batch.lines[i].start.position.z, 0.0f);
    }
    // The first edge is the front itself.
    EXPECT_EQ(batch.lines[0].start.position, glm::vec3(0, 0, 0));
    EXPECT_EQ(batch.lines[0].end.position, glm::vec3(10, 0, 0));

    ASSERT_EQ(batch.arrows.size(), 2u);
    // The arrow runs from the centre of mass (5, 1) to the front's midpoint (5, 0).
    EXPECT_EQ(batch.arrows[0].from, glm::vec3(5, 1, 0));
    EXPECT_EQ(batch.arrows[0].to, glm::vec3(5, 0, 0));
    // The idle and engaging markers get different arrow colours.
    EXPECT_EQ(batch.arrows[0].color, 0xFFFFFFFFu);
    // The archers' front from (20, 20) to (20, 24) has its midpoint at (20, 22).
    EXPECT_EQ(batch.arrows[1].to, glm::vec3(20, 22, 0));
    EXPECT_EQ(batch.arrows[1].color, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(batch.arrows[1].width, 4.0f);
    EXPECT_FLOAT_EQ(batch.arrows[1].param, 1.0f);

    // Only the archers get a ring: radius max(4, 2) / 2 + 10.
    ASSERT_EQ(batch.circles.size(), 1u);
    EXPECT_EQ(batch.circles[0].center, glm::vec3(19, 22, 0));
    EXPECT_FLOAT_EQ(batch.circles[0].radius, 12.0f);
    EXPECT_FLOAT_EQ(batch.circles[0].param, 0.99f);
    EXPECT_EQ(batch.circles[0].color, 0xFF0000FFu);

    const MarkerBatch empty = BuildMarkerBatch({});
    EXPECT_TRUE(empty.lines.empty() && empty.arrows.empty() && empty.circles.empty());
}

}  // namespace
