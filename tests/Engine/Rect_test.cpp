/*
 * Checks Rect, which is given as two corners: containment includes every edge and corner, reversed
 * corners contain nothing, and width, height, center and corners follow from the two corners.
 */
#include "Engine/Rect.h"

#include <gtest/gtest.h>

namespace {

TEST(Rect, ContainsIncludesEdgesAndCorners) {
    // The rectangle spans x from 0 to 2 and y from 0 to 1. Each point on an edge counts as inside,
    // and a step of 0.001 past any edge falls outside.
    const Rect r{0, 0, 2, 1};
    struct Case {
        glm::vec2 p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true}, {{2, 0}, true},      {{2, 1}, true},       {{0, 1}, true},        {{1, 0.5f}, true},     {{1, 0}, true},
        {{-0.001f, 0.5f}, false}, {{2.001f, 0.5f}, false}, {{1, -0.001f}, false}, {{1, 1.001f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, ReversedCornersContainNothing) {
    // With the x corners swapped, Width is 0 - 2 = -2, and not even a point that would lie on an
    // edge is contained.
    const Rect r{2, 0, 0, 1};
    EXPECT_EQ(r.Width(), -2.0f);
    EXPECT_FALSE(r.Contains({1, 0.5f}));
    EXPECT_FALSE(r.Contains({0, 0}));
}

TEST(Rect, MeasuresAndCorners) {
    const Rect r{-1, 2, 3, 8};
    EXPECT_EQ(r.Width(), 4.0f);
    EXPECT_EQ(r.Height(), 6.0f);
    // The center averages the corners: ((-1 + 3) / 2, (2 + 8) / 2) = (1, 5).
    EXPECT_EQ(r.Center(), glm::vec2(1, 5));
    // Corners start at the first corner and run along x first: (0,0), (2,0), (2,1), (0,1).
    const auto corners = Rect{0, 0, 2, 1}.Corners();
    const std::array<glm::vec2, 4> expected{glm::vec2{0, 0}, glm::vec2{2, 0}, glm::vec2{2, 1}, glm::vec2{0, 1}};
    EXPECT_EQ(corners, expected);
}

}  // namespace
