/*
 * Checks that DamagePoints truncates a float damage toward zero, clamps anything beyond the i32
 * range to its ends (the infinities included), and turns NaN into 0.
 */
#include "Simulation/FieldSim/Server/Damage.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DamagePoints, TruncatesTowardZeroAndStaysInsideI32)
{
    constexpr i32 MAX = std::numeric_limits<i32>::max();
    constexpr i32 MIN = std::numeric_limits<i32>::min();
    struct Case {
        float damage;
        i32 points;
    };
    // 2^31 is one past INT32_MAX, so it clamps, while -2^31 is exactly INT32_MIN and converts
    // unchanged.
    const Case cases[] = {
        {10.0f, 10},
        {7.9f, 7},
        {-0.5f, 0},
        {-7.9f, -7},
        {9.9f, 9},
        {2147483520.0f, 2147483520}, // the largest float below 2^31 converts as it is
        {2147483648.0f, MAX},
        {1e30f, MAX},
        {std::numeric_limits<float>::infinity(), MAX},
        {-2147483648.0f, MIN},
        {-1e30f, MIN},
        {-std::numeric_limits<float>::infinity(), MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DamagePoints(c.damage), c.points) << "damage " << c.damage;
}

} // namespace
