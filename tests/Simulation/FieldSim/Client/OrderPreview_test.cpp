/*
 * Checks BuildOrderPreview. It shares an arrow among the divisions with the same packing the real
 * order uses. It gives each division a formation sized to its living soldiers, and emits four
 * outline lines per formation and at most one ring per soldier. During deployment, a formation
 * that leaves its team's zone is coloured differently. PreviewDivisionsOf turns the battle
 * screen's Division copies into the PreviewDivision inputs. A death test pins the abort when a
 * team has no zone.
 */
#include "Simulation/FieldSim/Client/OrderPreview.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

namespace {

// Division A: 10 soldiers at separation 1 (10 wide at most), 6 alive, standing near the arrow's start.
// Division B: 10 soldiers at separation 2 (20 wide at most), all alive, near its end.
std::vector<PreviewDivision> TwoDivisions() {
    // Each entry gives a formation, a centre of mass, the number alive and the team, which is 0
    // for both divisions.
    return {
        {Formation({{0, 10}, {10, 10}}, 10, 1.0f), {2, 10}, 6, 0},
        {Formation({{20, 10}, {40, 10}}, 10, 2.0f), {28, 10}, 10, 0},
    };
}

u32 ColourOfRing(const OrderPreview& p, std::size_t i) { return p.rings[i].color; }

TEST(OrderPreview, FormationsOnTheSharedArrowForTheLivingSoldiers) {
    const Segment arrow{{0, 0}, {30, 0}};
    const std::vector<PreviewDivision> divisions = TwoDivisions();
    // No zones and no deployment, so every part uses PREVIEW_COLOUR.
    const OrderPreview p = BuildOrderPreview(arrow, divisions, {}, false);

    ASSERT_EQ(p.formations.size(), 2u);
    // The same pieces the order itself would get.
    std::vector<PackItem> items;
    // Each division is packed by its formation's widest front, its centre of mass and its current
    // facing.
    for (const PreviewDivision& d : divisions)
        items.push_back({d.formation.GetMaxWidth(), d.center_of_mass, d.formation.GetSegment().Direction()});
    const std::vector<Segment> pieces = PackSegments(arrow, items);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(p.formations[i].GetSegment().a, pieces[i].a) << i;
    // A's formation holds 10, but the preview sizes it to the 6 alive.
    EXPECT_EQ(p.formations[0].GetSize(), 6);
    EXPECT_FLOAT_EQ(p.formations[0].GetSeparation(), 1.0f);
    EXPECT_EQ(p.formations[1].GetSize(), 10);
    EXPECT_FLOAT_EQ(p.formations[1].GetSeparation(), 2.0f);

    // Four edges per formation: 2 × 4 = 8.
    EXPECT_EQ(p.lines.size(), 8u);
    // One ring per living soldier: 6 + 10 = 16.
    EXPECT_EQ(p.rings.size(), 16u);
    for (const CircleInstance& r : p.rings) {
        EXPECT_EQ(r.color, PREVIEW_COLOUR);
        EXPECT_FLOAT_EQ(r.radius, 0.3f);
        EXPECT_FLOAT_EQ(r.param, 0.9f);
        EXPECT_EQ(r.center.z, 0.0f);
    }
    EXPECT_EQ(p.colours, (std::vector<u32>{PREVIEW_COLOUR, PREVIEW_COLOUR}));
}

TEST(OrderPreview, DeploymentMarksFormationsLeavingTheirZoneRed) {
    const Segment arrow{{0, 0}, {30, 0}};
    // The zone holds the first 12 units of the arrow (and the rows behind it): A fits, B does not.
    const Rect zones[] = {{-1, -1, 12, 20}};
    const OrderPreview deploy = BuildOrderPreview(arrow, TwoDivisions(), zones, true);
    ASSERT_EQ(deploy.colours.size(), 2u);
    EXPECT_EQ(deploy.colours[0], PREVIEW_COLOUR);
    EXPECT_EQ(deploy.colours[1], PREVIEW_OUTSIDE_ZONE_COLOUR);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(deploy.lines[i].start.color, PREVIEW_COLOUR);
        EXPECT_EQ(deploy.lines[4 + i].start.color, PREVIEW_OUTSIDE_ZONE_COLOUR);
    }
    // Ring 0 is A's first soldier and ring 15 is B's last.
    EXPECT_EQ(ColourOfRing(deploy, 0), PREVIEW_COLOUR);
    EXPECT_EQ(ColourOfRing(deploy, 15), PREVIEW_OUTSIDE_ZONE_COLOUR);

    // A corner exactly on the zone's edge is inside.
    const Rect tight[] = {{0, 0, 30, 10}};
    // 20 soldiers on a 10-unit front at separation 1 fill the zone up to its edges.
    const std::vector<PreviewDivision> one{{Formation({{0, 0}, {10, 0}}, 20, 1.0f), {5, 1}, 20, 0}};
    EXPECT_EQ(BuildOrderPreview({{0, 0}, {10, 0}}, one, tight, true).colours[0], PREVIEW_COLOUR);

    // Outside deployment the zones do not matter.
    EXPECT_EQ(BuildOrderPreview(arrow, TwoDivisions(), zones, false).colours[1], PREVIEW_COLOUR);
}

TEST(OrderPreview, NothingForAnArrowWithoutLengthOrWithoutDivisions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One arrow has zero length and one has a NaN end; both must give an empty preview.
    const Segment arrows[] = {{{5, 5}, {5, 5}}, {{5, 5}, {nan, 5}}};
    for (const Segment& arrow : arrows) {
        const OrderPreview p = BuildOrderPreview(arrow, TwoDivisions(), {}, false);
        EXPECT_TRUE(p.formations.empty() && p.lines.empty() && p.rings.empty());
    }
    EXPECT_TRUE(BuildOrderPreview({{0, 0}, {10, 0}}, {}, {}, false).formations.empty());
}

TEST(OrderPreview, RingsNeverExceedTheFormationSizesTogether) {
    // A division whose formation holds 3 but reports 5 alive: outlines for 5, rings for 3 only.
    const std::vector<PreviewDivision> odd{{Formation({{0, 0}, {3, 0}}, 3, 1.0f), {1, 1}, 5, 0}};
    const OrderPreview p = BuildOrderPreview({{0, 0}, {3, 0}}, odd, {}, false);
    EXPECT_EQ(p.formations[0].GetSize(), 5);
    EXPECT_EQ(p.rings.size(), 3u);
    // An empty formation: outline, no ring.
    const std::vector<PreviewDivision> empty{{Formation({{0, 0}, {3, 0}}, 0, 1.0f), {1, 1}, 0, 0}};
    const OrderPreview q = BuildOrderPreview({{0, 0}, {3, 0}}, empty, {}, false);
    EXPECT_TRUE(q.rings.empty());
}

TEST(OrderPreview, ReadsTheBattleScreensDivisionCopies) {
    std::vector<ecs::entity> agents;
    for (u32 i = 0; i < 6; ++i) agents.push_back(ecs::make_entity(i, 0));
    // Six agents on team 1 in a 6-unit formation at separation 1.5.
    const std::vector<Division> copies{Division(agents, 1, DivisionType::INFANTRY, DivisionAI{}, Formation({{0, 0}, {6, 0}}, 6, 1.5f))};
    const std::vector<PreviewDivision> divisions = PreviewDivisionsOf(copies);
    ASSERT_EQ(divisions.size(), 1u);
    EXPECT_EQ(divisions[0].alive, 6);
    EXPECT_EQ(divisions[0].team, 1);
    EXPECT_FLOAT_EQ(divisions[0].formation.GetSeparation(), 1.5f);
    EXPECT_EQ(divisions[0].center_of_mass, copies[0].GetCenterOfMass());
    // A 9-unit arrow is exactly 6 soldiers at separation 1.5 wide, and each soldier gets a ring.
    EXPECT_EQ(BuildOrderPreview({{0, 0}, {9, 0}}, divisions, {}, false).rings.size(), 6u);
}

TEST(OrderPreviewDeathTest, DeploymentNeedsAZoneForEveryTeam) {
    // The "threadsafe" style re-runs the test binary for the child process rather than forking
    // mid-test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<PreviewDivision> divisions = TwoDivisions();
    // With teams 0 and 1 but only one zone, the build must abort with this message.
    divisions[1].team = 1;
    const Rect zones[] = {{0, 0, 100, 100}};
    EXPECT_DEATH(BuildOrderPreview({{0, 0}, {30, 0}}, divisions, zones, true), "More teams than Deployment zones");
}

}  // namespace
