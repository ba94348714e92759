/*
 * Tests 2D gradient noise: a gradient at each integer lattice corner, GradientNoise blending the
 * four corners' dot products with a fade curve, and OctaveNoise and Noise01 shifting by the seed
 * and mapping the result into [0, 1]. Exact bit patterns pin the gradients and sample values so
 * that every build and thread agrees. Other tests cover zeros at lattice points, continuity across
 * cell edges, the amplitude bound, the octave sum, and what non-finite or very large coordinates
 * give.
 */
#include "Engine/Noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "Engine/Parallel.h"

namespace {

// Reference values worked out independently, with every float and double rounding step emulated.
TEST(Noise, LatticeGradientsAreBitExact) {
    struct Case {
        i32 ix, iy;
        u32 gx, gy;
    };
    const Case cases[] = {
        {0, 0, 0x3F800000u, 0x00000000u},
        {1, 0, 0xBE3CA029u, 0xBF7B9E8Bu},
        {0, 1, 0x3F78EB05u, 0xBE6F313Bu},
        {-1, -1, 0x3F459333u, 0x3F22C9E0u},
        {123456, -7890, 0x3F646C4Bu, 0xBEE72960u},
    };
    for (const auto& c : cases) {
        // Comparing raw bits makes any change in rounding fail, not just large differences.
        const glm::vec2 g = GridGradient(c.ix, c.iy);
        EXPECT_EQ(std::bit_cast<u32>(g.x), c.gx) << c.ix << "," << c.iy;
        EXPECT_EQ(std::bit_cast<u32>(g.y), c.gy) << c.ix << "," << c.iy;
    }
}

TEST(Noise, GradientNoiseIsBitExact) {
    struct Case {
        float x, y;
        u32 bits;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0x3B898200u},     {-0.5f, 0.5f, 0xBE8A2E7Au},      {3.25f, -7.75f, 0xBE30020Cu},
        {12.3f, 4.56f, 0xBDB4F3DBu},   {-100.1f, 250.9f, 0x3C7D1505u},
    };
    for (const auto& c : cases) EXPECT_EQ(std::bit_cast<u32>(GradientNoise(c.x, c.y)), c.bits) << c.x << "," << c.y;
}

TEST(Noise, ZeroAtLatticePoints) {
    for (auto [x, y] : {std::pair{3.0f, -7.0f}, {0.0f, 0.0f}, {-1.0f, 5.0f}, {1000.0f, -1000.0f}}) {
        // At a lattice point the corner there has a zero offset and the fade gives the other
        // corners no weight, so the noise is 0, which OctaveNoise maps to 0.5.
        EXPECT_EQ(GradientNoise(x, y), 0.0f) << x << "," << y;
        EXPECT_EQ(OctaveNoise(x, y, 1, 1, 0), 0.5f) << x << "," << y;
    }
}

TEST(Noise, NegativeCoordinatesUseTheCellBelow) {
    // Halfway along x, fade(0.5) = 0.5 exactly: an even blend of the corners at x = -1 and x = 0.
    const float a = GridGradientDot(-1, 0, -0.5f, 0.5f) + (GridGradientDot(0, 0, -0.5f, 0.5f) - GridGradientDot(-1, 0, -0.5f, 0.5f)) * 0.5f;
    const float b = GridGradientDot(-1, 1, -0.5f, 0.5f) + (GridGradientDot(0, 1, -0.5f, 0.5f) - GridGradientDot(-1, 1, -0.5f, 0.5f)) * 0.5f;
    // The tolerance allows GradientNoise to compute the same blend with its own rounding.
    EXPECT_NEAR(GradientNoise(-0.5f, 0.5f), a + (b - a) * 0.5f, 1e-6f);
}

TEST(Noise, ContinuousAcrossCellEdges) {
    for (float edge : {-3.0f, 0.0f, 1.0f, 17.0f}) {
        for (float other : {0.3f, -2.7f}) {
            // Points 1e-4 either side of an integer line must differ by less than 1e-3, on both
            // axes and at negative edges too.
            EXPECT_NEAR(GradientNoise(edge - 1e-4f, other), GradientNoise(edge + 1e-4f, other), 1e-3f);
            EXPECT_NEAR(GradientNoise(other, edge - 1e-4f), GradientNoise(other, edge + 1e-4f), 1e-3f);
        }
    }
}

TEST(Noise, StaysWithinTheGradientBound) {
    // Each corner term is at most the distance to that corner; the blend stays within sqrt(2) / 2.
    for (int i = 0; i < 4000; ++i) {
        // Walks 4000 points along a diagonal from (-50, 20), crossing many cells in both
        // directions.
        const float x = -50.0f + static_cast<float>(i) * 0.0371f;
        const float y = 20.0f - static_cast<float>(i) * 0.0173f;
        const float n = GradientNoise(x, y);
        // The limit sits just above sqrt(2) / 2, about 0.70711, to leave room for rounding.
        ASSERT_LE(std::abs(n), 0.7072f) << x << "," << y;
    }
}

TEST(Noise, OctaveRules) {
    struct Case {
        float x, y, frequency;
        i32 seed;
    };
    const Case cases[] = {{0.3f, 0.7f, 1.0f, 0}, {10.25f, -3.5f, 0.05f, 7}, {-4.4f, 2.2f, 0.5f, -13}};
    for (const auto& c : cases) {
        // The seed shifts both coordinates by its own value. Each octave doubles the frequency and
        // halves the weight, so three octaves give n1 + n2 / 2 + n3 / 4, mapped by * 0.5 + 0.5
        // without dividing by the total weight.
        const float s = static_cast<float>(c.seed);
        const float n1 = GradientNoise(c.x * c.frequency + s, c.y * c.frequency + s);
        const float n2 = GradientNoise(c.x * c.frequency * 2 + s, c.y * c.frequency * 2 + s);
        const float n3 = GradientNoise(c.x * c.frequency * 4 + s, c.y * c.frequency * 4 + s);
        EXPECT_FLOAT_EQ(OctaveNoise(c.x, c.y, c.frequency, 1, c.seed), n1 * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(OctaveNoise(c.x, c.y, c.frequency, 3, c.seed), (n1 + n2 * 0.5f + n3 * 0.25f) * 0.5f + 0.5f);
        EXPECT_FLOAT_EQ(Noise01(c.x, c.y, c.seed), GradientNoise(c.x + s, c.y + s) * 0.5f + 0.5f);
        // Zero or negative octave counts, down to the most negative i32, give the midpoint 0.5.
        for (i32 none : {0, -1, std::numeric_limits<i32>::min()}) EXPECT_EQ(OctaveNoise(c.x, c.y, c.frequency, none, c.seed), 0.5f);
    }
}

TEST(Noise, FadeLerp) {
    struct Case {
        float t, expected;
    };
    // At t = 0.25 the fade 6t^5 - 15t^4 + 10t^3 is 0.005859375 - 0.05859375 + 0.15625 =
    // 0.103515625, so the result is 2 + 4 * 0.103515625.
    const Case cases[] = {{0.0f, 2.0f}, {1.0f, 6.0f}, {0.5f, 4.0f}, {0.25f, 2.0f + 4.0f * 0.103515625f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(FadeLerp(2, 6, c.t), c.expected) << c.t;
}

TEST(Noise, AnyFiniteInputIsDefinedAndNonFiniteGivesZero) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN or infinite coordinate on either axis gives 0, and OctaveNoise then gives 0.5.
    for (auto [x, y] : {std::pair{nan, 0.5f}, {0.5f, nan}, {inf, 0.5f}, {-inf, -inf}, {0.25f, -inf}}) EXPECT_EQ(GradientNoise(x, y), 0.0f);
    EXPECT_EQ(OctaveNoise(nan, 1.5f, 1, 4, 0), 0.5f);

    // Beyond the 32-bit range the lattice repeats every 2^32 units: an integral x whose low 32 bits are
    // zero (2^32 times anything, every float of magnitude 2^55 or more) samples the column at x = 0.
    const float y = 0.37f;
    const float column0 = GradientNoise(0.0f, y);
    ASSERT_NE(column0, 0.0f);
    for (float x : {0x1p32f, 3 * 0x1p32f, -0x1p40f, 0x1p63f, -0x1p63f, 1e30f, -3e38f, std::numeric_limits<float>::max()}) {
        EXPECT_EQ(GradientNoise(x, y), column0) << x;
        EXPECT_EQ(GradientNoise(y, x), GradientNoise(y, 0.0f)) << x;
    }
    // Just past the 32-bit range: 2^31 wraps to -2^31.
    EXPECT_EQ(GradientNoise(0x1p31f, y), GradientNoise(-0x1p31f, y));
}

TEST(Noise, SameValueOnEveryThread) {
    constexpr int n = 4096;
    std::vector<float> serial(n), parallel(n);
    // Five octaves at seed 42 over a 64-column grid; the serial results and those from the
    // ParallelFor slices must match element for element.
    auto sample = [](int i) { return OctaveNoise(static_cast<float>(i % 64) * 0.7f, static_cast<float>(i / 64) * 0.3f, 0.1f, 5, 42); };
    for (int i = 0; i < n; ++i) serial[i] = sample(i);
    parallel::ParallelFor(static_cast<std::size_t>(n), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) parallel[i] = sample(static_cast<int>(i));
    });
    EXPECT_EQ(serial, parallel);
}

}  // namespace
