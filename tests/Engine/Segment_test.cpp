/*
 * Checks the Segment value type from a to b. It covers its unit direction, its normal, length,
 * closest point, angle over a full turn, midpoint and translation. It also checks that a
 * zero-length segment yields zero vectors instead of NaN.
 */
#include "Engine/Segment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(Segment, DefaultsToTheOrigin) {
    const Segment s;
    EXPECT_EQ(s.a, glm::vec2(0, 0));
    EXPECT_EQ(s.b, glm::vec2(0, 0));
}

TEST(Segment, DirectionNormalAndLength) {
    struct Case {
        Segment s;
        glm::vec2 direction;
        glm::vec2 normal;
        float length;
    };
    // The normal is the direction turned a quarter turn counterclockwise, (-dy, dx). For example,
    // (0.6, 0.8) gives (-0.8, 0.6), and (1, 0) gives (-0, 1), because negating zero gives -0.
    const Case cases[] = {
        {{{0, 0}, {1, 0}}, {1, 0}, {-0.0f, 1}, 1},
        {{{2, 2}, {2, -1}}, {0, -1}, {1, 0}, 3},
        {{{1, 1}, {4, 5}}, {0.6f, 0.8f}, {-0.8f, 0.6f}, 5},
    };
    for (const auto& c : cases) {
        const glm::vec2 d = c.s.Direction();
        const glm::vec2 n = c.s.Normal();
        EXPECT_NEAR(d.x, c.direction.x, 1e-6f);
        EXPECT_NEAR(d.y, c.direction.y, 1e-6f);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f);
        EXPECT_NEAR(n.y, c.normal.y, 1e-6f);
        EXPECT_FLOAT_EQ(c.s.Length(), c.length);
        EXPECT_FLOAT_EQ(c.s.LengthSquared(), c.length * c.length);
    }
    // The front of a segment along +x faces +y.
    const glm::vec2 n = Segment({0, 0}, {1, 0}).Normal();
    // EXPECT_EQ treats -0 and 0 as equal, so signbit is what checks that the x of the normal comes
    // out as -0.
    EXPECT_TRUE(std::signbit(n.x));
    EXPECT_EQ(n.y, 1.0f);
}

TEST(Segment, ClosestPoint) {
    const Segment s({1, 1}, {5, 1});
    struct Case {
        const char* name;
        glm::vec2 p;
        glm::vec2 expected;
    };
    // The point is projected onto the segment and clamped to its ends. (9,4) lies past b and gives
    // b, (-3,-2) lies before a and gives a, and (3,7) projects to x = 3 on the line y = 1.
    const Case cases[] = {
        {"beyond b", {9, 4}, {5, 1}},
        {"before a", {-3, -2}, {1, 1}},
        {"beside the middle", {3, 7}, {3, 1}},
        {"on the segment", {2.5f, 1}, {2.5f, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(s.ClosestPoint(c.p), c.expected) << c.name;
    // Ends are hit exactly even on a slanted segment.
    const Segment slanted({0.1f, 0.3f}, {7.7f, -2.9f});
    // Points far past either end must return the endpoint itself, with no rounding from
    // interpolating along the segment.
    EXPECT_EQ(slanted.ClosestPoint({100, -50}), slanted.b);
    EXPECT_EQ(slanted.ClosestPoint({-100, 50}), slanted.a);
}

TEST(Segment, AngleRunsOverAFullTurn) {
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        glm::vec2 b;
        float angle;
    };
    // The angle of b - a is kept in [0, 2π). (0,-1) therefore gives 3π/2 instead of -π/2, and
    // (1,-1) gives 7π/4.
    const Case cases[] = {
        {{1, 0}, 0}, {{0, 1}, pi / 2}, {{-1, 0}, pi}, {{0, -1}, 4.712389f}, {{1, -1}, 7 * pi / 4},
    };
    for (const auto& c : cases) {
        const float angle = Segment({0, 0}, c.b).Angle();
        EXPECT_NEAR(angle, c.angle, 1e-6f) << c.b.x << "," << c.b.y;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 2 * pi);
    }
}

TEST(Segment, MidpointAndTranslation) {
    const Segment s({1, 2}, {5, -4});
    EXPECT_EQ(s.Midpoint(), glm::vec2(3, -1));
    const Segment t = s.Translated({10, 20});
    EXPECT_EQ(t.a, glm::vec2(11, 22));
    EXPECT_EQ(t.b, glm::vec2(15, 16));
    // Translated returns a new segment and leaves s as it was.
    EXPECT_EQ(s.a, glm::vec2(1, 2)) << "translation makes a new segment";
}

TEST(Segment, ZeroLengthSegmentGivesNoNaN) {
    const Segment s({3, 4}, {3, 4});
    // With length zero there is no direction to normalize, so both the direction and the normal
    // come back as (0,0).
    EXPECT_EQ(s.Direction(), glm::vec2(0, 0));
    EXPECT_EQ(s.Normal(), glm::vec2(0, 0));
    // Every point's closest point is the one point the segment collapses to.
    EXPECT_EQ(s.ClosestPoint({10, 10}), glm::vec2(3, 4));
    EXPECT_EQ(s.Length(), 0.0f);
}

}  // namespace
