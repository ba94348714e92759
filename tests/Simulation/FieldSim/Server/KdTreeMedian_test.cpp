#include "Simulation/FieldSim/Server/KdTreeMedian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "Simulation/FieldSim/Server/KdTreeTestPoints.h"

namespace {

using namespace kdtest;

// A node's split order written out: on axis 0 by x then y, on axis 1 by y then x.
bool Before(int axis, const node& a, const node& b)
{
    return axis == 0 ? std::tie(a.x, a.y) < std::tie(b.x, b.y) : std::tie(a.y, a.x) < std::tie(b.y, b.x);
}

float& Key(int axis, node& n) { return axis == 0 ? n.x : n.y; }

std::vector<std::tuple<u32, float, float>> Contents(const std::vector<node>& points)
{
    std::vector<std::tuple<u32, float, float>> all;
    for (const node& n : points) all.emplace_back(n.id, n.x, n.y);
    std::sort(all.begin(), all.end());
    return all;
}

// The input a tick's build meets: the points of last tick's range, partitioned at its middle, of which
// some moved across the median point since (raised past it, lowered below it) and some died (removed
// from the front, which shifts the rest).
struct Case {
    const char* name;
    u32 count;
    int kind; // of MakePoints
    u32 raised;
    u32 lowered;
    u32 removed;
    bool hint_present;
    bool shuffled; // no order at all
};

TEST(KdTreeMedian, SelectsTheMedianAndPartitionsAroundIt)
{
    const Case cases[] = {
        {"in place", 3000, 0, 0, 0, 0, true, false},
        {"crossed both ways alike", 3000, 0, 20, 20, 0, true, false},
        {"more crossed upwards", 3000, 0, 30, 5, 0, true, false},
        {"more crossed downwards", 3000, 0, 3, 40, 0, true, false},
        {"shifted by deaths", 3000, 0, 5, 5, 12, true, false},
        {"last median gone", 3000, 0, 5, 5, 0, false, false},
        {"too many crossed to settle", 3000, 0, 80, 0, 0, true, false},
        {"far too many crossed", 3000, 0, 400, 30, 0, true, false},
        {"unordered", 3000, 0, 0, 0, 0, true, true},
        {"duplicates, crossed", 3000, 1, 10, 3, 2, true, false},
        {"duplicates, unordered", 3000, 1, 0, 0, 0, true, true},
        {"one x, crossed", 2000, 2, 7, 1, 0, true, false},
        {"all coincident", 500, 4, 0, 0, 0, true, false},
        // Long enough for the scans to run in parallel.
        {"long, more crossed upwards", 40000, 0, 50, 9, 3, true, false},
        {"long, more crossed downwards", 40000, 1, 2, 40, 0, true, false},
        {"long, unordered", 40000, 0, 0, 0, 0, true, true},
        {"short range", 7, 0, 1, 0, 0, true, false},
        {"two points", 2, 0, 0, 0, 0, false, true},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        for (int axis : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", axis " << axis);
            std::vector<node> points = MakePoints(c.kind, c.count + c.removed, rng);
            const auto before = [axis](const node& a, const node& b) { return Before(axis, a, b); };
            const std::size_t last_m = points.size() / 2;
            std::nth_element(points.begin(), points.begin() + last_m, points.end(), before);
            const node last_median = points[last_m];
            for (u32 j = 0; j < c.raised; ++j) Key(axis, points[j * last_m / c.raised]) = Key(axis, points[last_m]) + 1.0f + j;
            for (u32 j = 0; j < c.lowered; ++j)
                Key(axis, points[points.size() - 1 - j * last_m / c.lowered]) = Key(axis, points[last_m]) - 1.0f - j;
            points.erase(points.begin(), points.begin() + c.removed);
            if (c.shuffled) std::shuffle(points.begin(), points.end(), rng);

            const u64 m = points.size() / 2;
            std::vector<node> selected = points;
            kdtree::SelectMedian(selected.data(), selected.size(), m, axis, c.hint_present ? last_median.id : 0xFFFFFFFEu);

            ASSERT_EQ(Contents(selected), Contents(points));
            std::vector<node> reference = points;
            std::nth_element(reference.begin(), reference.begin() + m, reference.end(), before);
            EXPECT_EQ(std::tie(selected[m].x, selected[m].y), std::tie(reference[m].x, reference[m].y));
            for (u64 i = 0; i < m; ++i) ASSERT_FALSE(before(selected[m], selected[i])) << "greater point at " << i;
            for (u64 i = m + 1; i < selected.size(); ++i) ASSERT_FALSE(before(selected[i], selected[m])) << "smaller point at " << i;

            std::vector<node> again = points;
            kdtree::SelectMedian(again.data(), again.size(), m, axis, c.hint_present ? last_median.id : 0xFFFFFFFEu);
            EXPECT_EQ(std::memcmp(again.data(), selected.data(), selected.size() * sizeof(node)), 0) << "not deterministic";
        }
    }
}

// A build places the nodes of a range of up to three points straight from its sorted order, so the
// selection must leave such a range sorted, and equal points (the same x and y: soldiers pressed into
// one spot) in their input order, as the build takes them to be.
TEST(KdTreeMedian, ShortRangesAreSortedKeepingEqualPointsInOrder)
{
    struct ShortCase {
        const char* name;
        std::vector<node> points;
    };
    const ShortCase cases[] = {
        {"two equal", {{1.0f, 2.0f, 10}, {1.0f, 2.0f, 11}}},
        {"two, reversed", {{3.0f, 1.0f, 10}, {1.0f, 3.0f, 11}}},
        {"three equal", {{5.0f, 5.0f, 12}, {5.0f, 5.0f, 10}, {5.0f, 5.0f, 11}}},
        {"equal pair after a smaller one", {{2.0f, 2.0f, 10}, {2.0f, 2.0f, 11}, {1.0f, 1.0f, 12}}},
        {"equal pair around a greater one", {{2.0f, 2.0f, 10}, {3.0f, 3.0f, 11}, {2.0f, 2.0f, 12}}},
        {"one x, other coordinate decides", {{4.0f, 9.0f, 10}, {4.0f, -9.0f, 11}, {4.0f, 0.0f, 12}}},
        {"signed zeros are equal", {{0.0f, -0.0f, 10}, {-0.0f, 0.0f, 11}, {-1.0f, -1.0f, 12}}},
    };
    for (const ShortCase& c : cases) {
        for (int axis : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", axis " << axis);
            std::vector<node> expected = c.points;
            std::stable_sort(expected.begin(), expected.end(),
                             [axis](const node& a, const node& b) { return Before(axis, a, b); });
            std::vector<node> selected = c.points;
            kdtree::SelectMedian(selected.data(), selected.size(), selected.size() / 2, axis, c.points.back().id);
            std::vector<node> sorted = c.points;
            kdtree::SortShort(sorted.data(), sorted.size(), axis);
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(selected[i].id, expected[i].id) << "selection, place " << i;
                EXPECT_EQ(sorted[i].id, expected[i].id) << "sort, place " << i;
            }
        }
    }
}

} // namespace
