#pragma once
// Checks on 2-D positions computed in float arithmetic, for the formation and division geometry tests.
#include <glm/vec2.hpp>
#include <gtest/gtest.h>

#include <cmath>

// How far a computed coordinate may be from its exact value.
inline constexpr float EPS = 1e-4f;

inline bool IsFinite(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A macro so that a failure names the test's own line.
#define EXPECT_VEC_NEAR(actual, expected)               \
    do {                                                \
        const glm::vec2 a_ = (actual), e_ = (expected); \
        EXPECT_NEAR(a_.x, e_.x, EPS);                   \
        EXPECT_NEAR(a_.y, e_.y, EPS);                   \
    } while (0)
