// The KdTree's parallel build and its concurrent queries; these also run under ThreadSanitizer.
#include "Simulation/FieldSim/Server/KdTree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Engine/Parallel.h"
#include "Simulation/FieldSim/Server/KdTreeTestPoints.h"

namespace {

using namespace kdtest;

TEST(KdTreeThreads, SerialAndParallelBuildsGiveIdenticalNodes)
{
    std::mt19937 rng(99);
    for (int kind : {0, 1, 3}) {
        const std::vector<node> points = MakePoints(kind, 50000, rng);
        KdTree serial(60000), parallel(60000), deep(60000), by_hand(60000);
        serial.SetSplitDepth(0);
        deep.SetSplitDepth(10);
        BuildFrom(serial, points);
        BuildFrom(parallel, points);
        BuildFrom(deep, points);
        std::vector<node> copy = points;
        by_hand.build_serial(copy.data(), copy.size(), 0, 0);
        EXPECT_TRUE(SameNodes(serial, parallel)) << kind;
        EXPECT_TRUE(SameNodes(serial, deep)) << kind;
        EXPECT_TRUE(SameNodes(serial, by_hand)) << kind;
    }
}

TEST(KdTreeThreads, RepeatedParallelBuildsAndConcurrentQueries)
{
    std::mt19937 rng(5);
    KdTree tree(20000);
    std::vector<node> points;
    for (int round = 0; round < 20; ++round) {
        points = MakePoints(round % 2 == 0 ? 0 : 1, 15000, rng);
        BuildFrom(tree, points);
    }
    std::vector<std::vector<u32>> serial(points.size()), concurrent(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) serial[i] = Query(tree, {points[i].x, points[i].y}, 0.6f);
    parallel::ParallelFor(points.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) concurrent[i] = Query(tree, {points[i].x, points[i].y}, 0.6f);
    });
    EXPECT_EQ(serial, concurrent);
    EXPECT_EQ(serial[0], BruteForce(points, {points[0].x, points[0].y}, 0.6f));
}

} // namespace
