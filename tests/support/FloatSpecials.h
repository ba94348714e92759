#pragma once
// The float values that are not numbers, for the tests that feed them to code which must refuse or
// survive them.
#include <limits>

inline constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float INF = std::numeric_limits<float>::infinity();
