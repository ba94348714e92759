#include "Simulation/FieldSim/Client/DivisionMarker.h"

#include <gtest/gtest.h>

namespace {

TEST(DivisionMarker, ColourRadiusAndArchers) {
    // 20 soldiers on a front 10 long, separation 1: 10 wide, 2 deep.
    const Formation wide({{0, 0}, {10, 0}}, 20, 1.0f);
    // 20 soldiers 2 per row: 2 wide, 10 deep.
    const Formation deep({{0, 0}, {2, 0}}, 20, 1.0f);
    struct Case {
        const char* name;
        const Formation& formation;
        i32 status;
        i32 type;
        u32 colour;
        float radius;
        bool archers;
    };
    const Case cases[] = {
        {"idle infantry", wide, 0, 0, 0xFFFFFFFFu, 15.0f, false},
        {"moving", wide, 1, 0, 0xFFFFFFFFu, 15.0f, false},
        {"engaging", wide, 2, 0, 0xFF0000FFu, 15.0f, false},
        {"fighting archers, deeper than wide", deep, 3, 1, 0xFF0000FFu, 15.0f, true},
        {"idle archers", Formation({{0, 0}, {4, 0}}, 4, 1.0f), 0, 1, 0xFFFFFFFFu, 12.0f, true},
    };
    for (const Case& c : cases) {
        const DivisionMarker m = MakeDivisionMarker(c.formation, {5, 6}, c.status, 3, c.type);
        EXPECT_EQ(m.color, c.colour) << c.name;
        EXPECT_FLOAT_EQ(m.radius, c.radius) << c.name;
        EXPECT_EQ(m.archers, c.archers) << c.name;
        EXPECT_EQ(m.team, 3) << c.name;
        EXPECT_EQ(m.center, glm::vec2(5, 6)) << c.name;
        EXPECT_EQ(m.formation.GetSegment().b, c.formation.GetSegment().b) << c.name;
    }
}

}  // namespace
