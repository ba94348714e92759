/*
 * Tests MathKit's geometry, hashing, random, angle, easing, line-fitting and hull helpers, mostly
 * through case tables that print each case's name or input when it fails. The geometry cases use
 * fixed shapes (a 10 by 6 rectangle at the origin, a unit circle, a segment from (0, 0) to (10,
 * 0)) so that expected results can be worked out by hand. Boundary cases pin down which
 * comparisons include their edge and which are strict. Hash32, the first random draws and the
 * FastAtan2 constants are pinned to exact values so that they stay deterministic, and FastAtan2 is
 * also compared with std::atan2 all around the circle.
 */
#include "Engine/MathKit.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "Engine/Segment.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// In a case, inside means the whole circle lies within the rectangle and overlap means any part of
// it does. Touching from inside counts as inside, but touching from outside does not count as
// overlap.
struct CircleRectCase {
    const char* name;
    glm::vec2 centre;
    float r;
    bool inside;
    bool overlap;
};

// Rectangle from (0, 0) to (10, 6).
TEST(MathKit, CircleAgainstRectangle) {
    // The two corner cases show that overlap measures the true distance to the corner, not to an
    // enlarged box. (10.8, 6.8) is about 1.13 from (10, 6), beyond r = 1, while (10.5, 6.5) is
    // about 0.71 away, within it.
    const CircleRectCase cases[] = {
        {"well inside", {5, 3}, 1, true, true},
        {"touching the left edge from inside", {1, 3}, 1, true, true},
        {"touching the top-right corner edges from inside", {9, 5}, 1, true, true},
        {"poking out on the right", {9.5f, 3}, 1, false, true},
        {"poking out at the bottom", {5, -0.5f}, 1, false, true},
        {"larger than the rectangle", {5, 3}, 4, false, true},
        {"touching the right edge from outside", {11, 3}, 1, false, false},
        {"near a corner, outside its rounding", {10.8f, 6.8f}, 1, false, false},
        {"near a corner, inside its rounding", {10.5f, 6.5f}, 1, false, true},
        {"far away", {50, 50}, 1, false, false},
    };
    for (const auto& c : cases) {
        // The rectangle is passed as its lower corner followed by its width and height.
        EXPECT_EQ(CircleInsideRect(c.centre, c.r, {0, 0}, 10, 6), c.inside) << c.name;
        EXPECT_EQ(CircleRectOverlap(c.centre, c.r, {0, 0}, 10, 6), c.overlap) << c.name;
    }
}

// Both tests count boundary points as inside. (1, 0) lies on the edge of both shapes, while (1, 1)
// is a box corner but sqrt(2) from the circle's centre.
TEST(MathKit, PointInBoxAndCircleIncludeTheirEdges) {
    struct Case {
        glm::vec2 p;
        bool in_box;
        bool in_circle;  // circle at (0, 0) with radius 1
    };
    const Case cases[] = {
        {{0, 0}, true, true},   {{1, 0}, true, true},     {{0, -1}, true, true}, {{1, 1}, true, false},
        {{-1, 1}, true, false}, {{1.01f, 0}, false, false}, {{0, -1.01f}, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInBox(c.p, {-1, -1}, {1, 1}), c.in_box) << c.p.x << "," << c.p.y;
        EXPECT_EQ(PointInCircle(c.p, {0, 0}, 1), c.in_circle) << c.p.x << "," << c.p.y;
    }
}

// On each axis the gap is how far p lies past the nearer side, or zero within the span. For
// example, p = (12, 3) against (0, 0)-(10, 6) gives dx = 2 and dy = 0, a distance of 2.
float DistanceToRect(glm::vec2 p, glm::vec2 min, glm::vec2 max) {
    const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
    const float dy = std::max({min.y - p.y, 0.0f, p.y - max.y});
    return std::sqrt(dx * dx + dy * dy);
}

TEST(MathKit, PushCircleOutOfRectLeavesItTouching) {
    struct Case {
        const char* name;
        glm::vec2 centre;
        glm::vec2 expected;
    };
    // Rectangle (0, 0)-(10, 6), radius 2.
    const Case cases[] = {
        {"overlapping the right edge", {11, 3}, {12, 3}},
        {"overlapping the top edge", {4, -1.5f}, {4, -2}},
        {"overlapping the bottom-right corner diagonally", {11, 7}, {10 + std::sqrt(2.0f), 6 + std::sqrt(2.0f)}},
        {"already touching", {12, 3}, {12, 3}},
        {"no overlap", {20, 20}, {20, 20}},
        {"centre inside", {5, 3}, {5, 3}},
        {"centre on the edge", {10, 3}, {10, 3}},
    };
    for (const auto& c : cases) {
        // (11, 3) overlaps the right edge by 1 and moves to x = 12. (11, 7) lies sqrt(2) from the
        // corner (10, 6) and moves out along the diagonal to (10 + sqrt(2), 6 + sqrt(2)), which is
        // 2 from the corner.
        const glm::vec2 pushed = PushCircleOutOfRect(c.centre, 2, {0, 0}, 10, 6);
        EXPECT_NEAR(pushed.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(pushed.y, c.expected.y, 1e-5f) << c.name;
        // Only circles that moved are checked for touching. A centre inside the rectangle or on
        // its edge is returned unmoved, so its distance is 0, not 2.
        if (c.centre != c.expected) {
            EXPECT_NEAR(DistanceToRect(pushed, {0, 0}, {10, 6}), 2.0f, 1e-5f) << c.name;
        }
    }
}

// The segment overload and the endpoint overload must agree. The radius is exclusive, so a point
// exactly r away gets no result, and a point past an end measures to that endpoint.
TEST(MathKit, ClosestPointWithinRadiusIsStrict) {
    const Segment s({0, 0}, {10, 0});
    struct Case {
        const char* name;
        glm::vec2 p;
        float r;
        std::optional<glm::vec2> expected;
    };
    const Case cases[] = {
        {"beside the middle", {4, 1}, 2, glm::vec2{4, 0}},
        {"exactly at the radius", {4, 2}, 2, std::nullopt},
        {"beyond the end, in reach", {11, 0}, 2, glm::vec2{10, 0}},
        {"beyond the end, out of reach", {13, 0}, 2, std::nullopt},
        {"on the segment", {3, 0}, 0.5f, glm::vec2{3, 0}},
    };
    for (const auto& c : cases) {
        const auto got = ClosestPointWithinRadius(s, c.p, c.r);
        const auto got_points = ClosestPointWithinRadius(s.a, s.b, c.p, c.r);
        // Asserting presence first ends the case before an empty optional could be dereferenced.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        ASSERT_EQ(got_points.has_value(), c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_EQ(*got, *c.expected) << c.name;
            EXPECT_EQ(*got_points, *c.expected) << c.name;
        }
    }
}

// A point within reach moves out from its closest point on the segment to a distance of 2. (4,
// 0.5) goes to (4, 2), and (11, 0), past the end, goes to (12, 0).
TEST(MathKit, PushPointFromSegment) {
    const Segment s({0, 0}, {10, 0});
    struct Case {
        const char* name;
        glm::vec2 p;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {"close above", {4, 0.5f}, {4, 2}},
        {"close below", {4, -1}, {4, -2}},
        {"past the end", {11, 0}, {12, 0}},
        {"out of reach", {4, 3}, {4, 3}},
        {"on the segment has no direction and stays", {4, 0}, {4, 0}},
    };
    for (const auto& c : cases) {
        const glm::vec2 got = PushPointFromSegment(s, c.p, 2);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.name;
    }
}

// Compares the raw bits of both components with one fixed pattern, so only that exact value counts
// as the no-solution result.
bool IsNoSolution(glm::vec2 p) { return std::bit_cast<u32>(p.x) == 0x7FC00000u && std::bit_cast<u32>(p.y) == 0x7FC00000u; }

TEST(MathKit, InterceptPoint) {
    struct Case {
        const char* name;
        glm::vec2 shooter;
        float speed;
        glm::vec2 target;
        glm::vec2 velocity;
        bool solvable;
    };
    // With equal speeds, an approaching target still meets the shot, at (5, 0) after one time
    // unit, while a receding one never does. A target faster than the shot, or a shooter standing
    // on the target, also has no solution.
    const Case cases[] = {
        {"target at rest", {0, 0}, 10, {30, 40}, {0, 0}, true},
        {"crossing target", {0, 0}, 10, {50, 0}, {0, 3}, true},
        {"approaching target", {0, 0}, 10, {50, 0}, {-4, 1}, true},
        {"slower target moving away", {0, 0}, 10, {50, 0}, {4, 0}, true},
        {"equal speeds, approaching (linear case)", {0, 0}, 5, {10, 0}, {-5, 0}, true},
        {"equal speeds, moving away", {0, 0}, 5, {10, 0}, {5, 0}, false},
        {"shooter standing on the target", {3, 3}, 10, {3, 3}, {0, 0}, false},
        {"target outruns the projectile", {0, 0}, 5, {10, 0}, {10, 0}, false},
        {"faster target crossing far away", {0, 0}, 1, {100, 0}, {0, 5}, false},
    };
    for (const auto& c : cases) {
        const glm::vec2 aim = InterceptPoint(c.shooter, c.speed, c.target, c.velocity);
        if (!c.solvable) {
            EXPECT_TRUE(IsNoSolution(aim)) << c.name << ": " << aim.x << "," << aim.y;
            continue;
        }
        // The remaining checks use no formula. The aim must lie on the target's path at time t,
        // the distance travelled divided by the target's speed, and the shooter-to-aim distance
        // must equal speed * t.
        ASSERT_FALSE(std::isnan(aim.x) || std::isnan(aim.y)) << c.name;
        // The aim point lies on the target's path, and the projectile reaches it when the target does.
        const glm::vec2 travel = aim - c.target;
        const float vlen = std::hypot(c.velocity.x, c.velocity.y);
        const float t = vlen > 0 ? std::hypot(travel.x, travel.y) / vlen : 0.0f;
        EXPECT_NEAR(travel.x, c.velocity.x * t, 1e-3f) << c.name;
        EXPECT_NEAR(travel.y, c.velocity.y * t, 1e-3f) << c.name;
        if (vlen > 0) {
            EXPECT_NEAR(std::hypot(aim.x - c.shooter.x, aim.y - c.shooter.y), c.speed * t, 1e-3f) << c.name;
        }
    }
    // A target at rest gives t = 0, so the path checks above prove nothing and the exact aim point
    // is compared instead.
    EXPECT_EQ(InterceptPoint({0, 0}, 10, {30, 40}, {0, 0}), glm::vec2(30, 40));
    EXPECT_EQ(InterceptPoint({0, 0}, 5, {10, 0}, {-5, 0}), glm::vec2(5, 0));
}

// Pins Hash32 to fixed outputs, including for 0 and for all bits set, so any change to the mix
// shows up.
TEST(MathKit, Hash32KnownValues) {
    const std::pair<u32, u32> cases[] = {{0u, 0x07BB2FE2u}, {1u, 0xA8BEEA3Cu}, {0xFFFFFFFFu, 0xE62A4902u}};
    for (const auto& [in, out] : cases) EXPECT_EQ(Hash32(in), out) << in;
}

// Runs RandomU32 on a new thread and joins it before returning, so each call collects a thread's
// first n draws.
std::vector<u32> FirstDraws(int n) {
    std::vector<u32> draws;
    std::thread([&] {
        for (int i = 0; i < n; ++i) draws.push_back(RandomU32());
    }).join();
    return draws;
}

// A new thread starts from the same fixed sequence, and draws on the test's own thread do not
// shift it.
TEST(MathKit, RandomU32StartsFromTheSameSeedsOnEveryThread) {
    EXPECT_EQ(FirstDraws(3), (std::vector<u32>{1588437975u, 2268752316u, 3071397075u}));
    RandomU32();  // this thread's draws do not disturb another thread's sequence
    EXPECT_EQ(FirstDraws(100), FirstDraws(100));
}

TEST(MathKit, RandomFloatStaysInItsRange) {
    EXPECT_EQ(RandomFloat(2, 2), 2.0f);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 20000; ++i) {
        const float v = RandomFloat(-3, 5);
        ASSERT_GE(v, -3.0f);
        ASSERT_LE(v, 5.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    // Spread over the whole range, not stuck in part of it.
    EXPECT_LT(lowest, -2.9f);
    EXPECT_GT(highest, 4.9f);
}

// Exact bits pin the axis and sign cases: y = -0 with negative x gives -pi rather than pi, and the
// origin gives 0. The (1, 1) case pins the approximation's own result, which differs from pi / 4.
TEST(MathKit, FastAtan2Constants) {
    struct Case {
        float y, x;
        u32 bits;
    };
    const Case cases[] = {
        {0.0f, -1.0f, 0x40490FDBu},   // pi
        {-0.0f, -1.0f, 0xC0490FDBu},  // -pi
        {0.0f, 0.0f, 0x00000000u},
        {1.0f, 0.0f, 0x3FC90FDBu},   // pi/2
        {-1.0f, 0.0f, 0xBFC90FDBu},  // -pi/2
        {1.0f, 1.0f, std::bit_cast<u32>(0.78044617f)},
    };
    for (const auto& c : cases) EXPECT_EQ(std::bit_cast<u32>(FastAtan2(c.y, c.x)), c.bits) << c.y << "," << c.x;
}

TEST(MathKit, FastAtan2TracksTheLibraryAllAround) {
    // Samples 1441 angles over the full turn at radii from 0.01 to 1000, so the 0.0055 bound must
    // hold in every quadrant and at every scale.
    for (int i = -720; i <= 720; ++i) {
        const float angle = static_cast<float>(i) * kPi / 720.0f;
        for (float radius : {0.01f, 1.0f, 1000.0f}) {
            const float y = radius * std::sin(angle), x = radius * std::cos(angle);
            EXPECT_NEAR(FastAtan2(y, x), std::atan2(y, x), 0.0055f) << y << "," << x;
        }
    }
}

// Angles are measured from +y: (1, 0) gives pi / 2, (-1, 0) gives -pi / 2 and (0, -1) gives pi. A
// zero or NaN vector gives 0.
TEST(MathKit, AngleFromY) {
    struct Case {
        glm::vec2 v;
        float expected;
    };
    const Case cases[] = {
        {{0, 1}, 0.0f}, {{1, 0}, kPi / 2}, {{0, -1}, kPi}, {{-1, 0}, -kPi / 2}, {{0, 0}, 0.0f}, {{NAN, 1}, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(AngleFromY(c.v), c.expected) << c.v.x << "," << c.v.y;
}

TEST(MathKit, SmallHelpers) {
    // Cross2D is positive for a counter-clockwise turn from a through b to c and zero for
    // collinear points; for example, (2, 0) x (0, 3) = 6. LinePointAt reads {2, 1, 1} as slope 2
    // and intercept 1, so x = 3 gives y = 7.
    EXPECT_GT(Cross2D({0, 0}, {1, 0}, {0, 1}), 0.0f);
    EXPECT_LT(Cross2D({0, 0}, {0, 1}, {1, 0}), 0.0f);
    EXPECT_EQ(Cross2D({1, 1}, {2, 2}, {3, 3}), 0.0f);
    EXPECT_EQ(Cross2D({1, 1}, {3, 1}, {1, 4}), 6.0f);
    EXPECT_EQ(Midpoint({-2, 4}, {6, 0}), glm::vec2(2, 2));
    EXPECT_EQ(LinePointAt({2, 1, 1}, 3), glm::vec2(3, 7));
}

// At x = 3 on the edges [2, 6], t = 0.25 and SmoothStep gives 3t^2 - 2t^3 = 0.1875 - 0.03125 =
// 0.15625.
TEST(MathKit, EasingCurves) {
    struct Case {
        float x;
        float smooth;
        float anti;
    };
    // Edges 2 and 6.
    const Case cases[] = {
        {-10, 0, 0}, {2, 0, 0}, {4, 0.5f, 0.5f}, {6, 1, 1}, {100, 1, 1}, {3, 0.15625f, 0.34375f}, {5, 0.84375f, 0.65625f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(SmoothStep(2, 6, c.x), c.smooth) << c.x;
        EXPECT_FLOAT_EQ(AntiSmoothStep(2, 6, c.x), c.anti) << c.x;
    }
    // Slope 2 at both ends, 0.5 in the middle.
    EXPECT_NEAR(AntiSmoothStep(0, 1, 0.001f) / 0.001f, 2.0f, 0.01f);
    EXPECT_NEAR((1.0f - AntiSmoothStep(0, 1, 0.999f)) / 0.001f, 2.0f, 0.01f);
    EXPECT_NEAR((AntiSmoothStep(0, 1, 0.501f) - AntiSmoothStep(0, 1, 0.499f)) / 0.002f, 0.5f, 0.01f);
    // Equal edges are a step, never NaN.
    for (auto f : {SmoothStep, AntiSmoothStep}) {
        EXPECT_EQ(f(3, 3, 2.9f), 0.0f);
        EXPECT_EQ(f(3, 3, 3.0f), 1.0f);
        EXPECT_EQ(f(3, 3, 3.1f), 1.0f);
    }
}

// A horizontal set writes slope 0 and intercept 3 yet reports false and leaves r squared alone.
// For the scattered points, the means are 1.5 and 1.25, Sxy = 4.5, Sxx = 5 and Syy = 4.75. That
// gives slope 0.9, intercept 1.25 - 1.35 = -0.1 and r squared 20.25 / 23.75 = 324 / 380.
TEST(MathKit, FitLine) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> points;
        bool ok;
        glm::vec3 expected;  // slope, intercept, r squared; NaN = left untouched
    };
    const float untouched = NAN;
    const Case cases[] = {
        {"no points", {}, false, {untouched, untouched, untouched}},
        {"one point", {{1, 2}}, false, {untouched, untouched, untouched}},
        {"vertical line", {{2, 0}, {2, 1}, {2, 5}}, false, {untouched, untouched, untouched}},
        {"horizontal line keeps slope and intercept", {{0, 3}, {1, 3}, {4, 3}}, false, {0, 3, untouched}},
        {"exact line", {{0, 1}, {1, 3}, {2, 5}, {3, 7}}, true, {2, 1, 1}},
        {"scattered points", {{0, 0}, {1, 1}, {2, 1}, {3, 3}}, true, {0.9f, -0.1f, 324.0f / 380.0f}},
    };
    for (const auto& c : cases) {
        // Presetting NaN lets each check tell the components FitLine wrote from the ones it left
        // untouched.
        glm::vec3 line(untouched, untouched, untouched);
        EXPECT_EQ(FitLine(line, c.points), c.ok) << c.name;
        for (int i = 0; i < 3; ++i) {
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(std::isnan(line[i])) << c.name << " component " << i;
            } else {
                EXPECT_NEAR(line[i], c.expected[i], 1e-5f) << c.name << " component " << i;
            }
        }
    }
}

// The hull is listed counter-clockwise from the smallest point by x then y. Interior points,
// points on an edge and repeats are dropped, and fewer than two points give an empty hull.
TEST(MathKit, ConvexHull) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> points;
        std::vector<glm::vec2> hull;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {{1, 1}}, {}},
        {"two points", {{3, 1}, {1, 2}}, {{1, 2}, {3, 1}}},
        {"square with its centre and a point on an edge",
         {{0.5f, 0.5f}, {1, 1}, {0, 1}, {0.5f, 0}, {1, 0}, {0, 0}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"collinear points keep only the ends", {{1, 1}, {0, 0}, {2, 2}}, {{0, 0}, {2, 2}}},
        {"triangle with a repeated corner", {{0, 0}, {4, 0}, {0, 3}, {4, 0}, {1, 1}}, {{0, 0}, {4, 0}, {0, 3}}},
    };
    // Each case is copied, because the table is const and ConvexHull sorts its argument in place;
    // the copy is then checked for that order.
    for (auto c : cases) {
        EXPECT_EQ(ConvexHull(c.points), c.hull) << c.name;
        EXPECT_TRUE(std::is_sorted(c.points.begin(), c.points.end(), [](glm::vec2 l, glm::vec2 r) { return l.x < r.x || (l.x == r.x && l.y < r.y); }))
            << c.name << ": the input is sorted in place";
    }
}

}  // namespace
