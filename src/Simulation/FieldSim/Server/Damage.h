#pragma once
// Damage values come from module data (a melee weapon's damage, a projectile's weight times its
// launch speed) as floats; hits take whole points.
#include <cmath>
#include <limits>

#include "Engine/Types.h"

// Truncated toward zero (7.9 deals 7, -0.5 deals nothing). Values beyond the range of i32 deal the
// nearest i32 and NaN deals nothing, where a plain conversion would be undefined.
inline i32 DamagePoints(float damage)
{
    if (std::isnan(damage)) return 0;
    // 2^31 is exact in float; every float below it converts safely.
    constexpr float LIMIT = 2147483648.0f;
    if (damage >= LIMIT) return std::numeric_limits<i32>::max();
    if (damage <= -LIMIT) return std::numeric_limits<i32>::min();
    return static_cast<i32>(damage);
}
