// The KdTree's parallel build and its concurrent queries; these also run under ThreadSanitizer.
#include "Simulation/FieldSim/Server/KdTree.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <oneapi/tbb/global_control.h>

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

TEST(KdTreeThreads, RebuildsFromTheLastOrderGiveIdenticalNodesOnOneAndEightThreads)
{
    // Equal points are where the order of the input shows in a tree; the rebuilds start from the last
    // build's order, so every build depends on the ones before it.
    std::mt19937 rng(11);
    for (int kind : {1, 3}) {
        std::vector<node> points = MakePoints(kind, 40000, rng);
        KdTree one(50000), eight(50000);
        for (int tick = 0; tick < 6; ++tick) {
            {
                const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
                BuildFrom(one, points);
            }
            {
                const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
                BuildFrom(eight, points);
            }
            ASSERT_TRUE(SameNodes(one, eight)) << "kind " << kind << ", tick " << tick;
            // Each point moves by half a unit or not at all; every thirtieth dies.
            std::vector<node> next;
            for (const node& n : points)
                if (rng() % 30 != 0) next.push_back({n.x + 0.5f * float(int(rng() % 3) - 1), n.y, n.id});
            points = std::move(next);
        }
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
