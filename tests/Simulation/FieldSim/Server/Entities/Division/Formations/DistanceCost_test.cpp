/*
 * Checks that the cost of walking between two points is the squared distance times 1000, truncated
 * to an integer and capped at MAX_DISTANCE_COST for NaN, infinite or overflowing positions. It
 * also checks that the matrix builder puts `from` points on rows and `to` points on columns, row
 * by row.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(DistanceCost, IsScaledTruncatedSquaredDistance) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        glm::vec2 from, to;
        i64 cost;
    } cases[] = {
        {"same point", {4, 4}, {4, 4}, 0},
        {"3-4-5", {1, 2}, {4, 6}, 25000},
        {"fraction truncated", {0, 0}, {0.0015f, 0}, 0},
        {"fraction truncated above one", {0, 0}, {0.05f, 0}, 2},
        {"nan position", {nan, 0}, {1, 1}, MAX_DISTANCE_COST},
        {"infinite position", {0, 0}, {0, -inf}, MAX_DISTANCE_COST},
        {"overflowing distance", {-3e30f, 0}, {3e30f, 0}, MAX_DISTANCE_COST},
        {"huge but finite distance", {0, 0}, {1e9f, 0}, MAX_DISTANCE_COST},
    };
    // In "fraction truncated above one", 0.05 squared is 0.0025, and times 1000 that is 2.5, kept
    // as 2. In "huge but finite distance", 1e9 squared times 1000 is 1e21, which is past the cap.
    for (const Case& c : cases) EXPECT_EQ(DistanceCost(c.from, c.to), c.cost) << c.name;
}

// Rows are the `from` points, columns the `to` points; the shorter side is padded with free entries so
// that a square solve pairs every real point of the shorter list.
TEST(DistanceCost, MatrixIsSquareAndPaddedWithFreeEntries) {
    struct Case {
        const char* name;
        std::vector<glm::vec2> from, to;
        std::vector<i64> costs;
    } cases[] = {
        {"square", {{0, 0}, {1, 0}}, {{0, 1}, {3, 0}}, {1000, 9000, 2000, 4000}},
        {"more columns than rows", {{0, 0}}, {{0, 1}, {0, 2}}, {1000, 4000, 0, 0}},
        {"more rows than columns", {{0, 0}, {2, 0}}, {{1, 0}}, {1000, 0, 1000, 0}},
        {"nothing", {}, {}, {}},
    };
    // In "square", the first row costs 1 and 9 squared units, so 1000 and 9000. In "more columns
    // than rows", the padded second row is 0, 0.
    for (const Case& c : cases) EXPECT_EQ(DistanceCostMatrix(c.from, c.to), c.costs) << c.name;
}

}  // namespace
