/*
 * Checks a grid built over a tree's nodes for one reach, where Near returns node indices and an
 * empty optional means the grid cannot answer. Ranks from the tree's full walk show each listing
 * keeps the walk's order. A distance check against every node shows that no node strictly within
 * reach is left out. IsFor ties a grid to one build of its tree.
 */
#include "Simulation/FieldSim/Server/Systems/ObstacleGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Simulation/FieldSim/Server/KdTreeTestPoints.h"

namespace {

using namespace kdtest;

// Node indices of the tree in the order its walk meets them.
std::vector<u32> PreOrder(const KdTree& tree)
{
    std::vector<u32> order;
    // Descending into both children every time makes this a full pre-order, and each node's index
    // is its offset into Nodes().
    tree.Walk([&](const node& n, u64) {
        order.push_back(static_cast<u32>(&n - tree.Nodes().data()));
        return KdTree::Descend{true, true};
    });
    return order;
}

TEST(ObstacleGrid, ListsEveryNodeWithinReachInTheTreesOrder)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coord(-20.0f, 20.0f);
    std::vector<node> points;
    for (u32 i = 0; i < 600; ++i) points.push_back({coord(rng), coord(rng), i});
    for (u32 i = 0; i < 20; ++i) points.push_back({5.0f, -3.0f, 600 + i}); // a pile on a cell corner
    for (u32 i = 0; i < 20; ++i) points.push_back({float(i) - 10.0f, 7.5f, 620 + i});
    KdTree tree(1000);
    BuildFrom(tree, points);
    const std::vector<u32> order = PreOrder(tree);
    // Sized by capacity so any index Near returns can be looked up; slots past the built nodes
    // stay 0.
    std::vector<u32> rank(tree.GetCapacity(), 0);
    for (u32 k = 0; k < order.size(); ++k) rank[order[k]] = k;

    constexpr float REACH = 2.5f;
    ObstacleGrid grid;
    EXPECT_FALSE(grid.IsFor(tree));
    grid.Build(tree, REACH);
    ASSERT_TRUE(grid.IsFor(tree));

    // Probes on the pile's cell corner, just beside it, on the first point of the row, and outside
    // the cloud's -20..20 square.
    std::vector<glm::vec2> probes{{5.0f, -3.0f}, {4.999f, -3.001f}, {-10.0f, 7.5f}, {30.0f, 30.0f}, {-25.0f, 0.0f}};
    std::uniform_real_distribution<float> wide(-26.0f, 26.0f);
    for (int i = 0; i < 3000; ++i) probes.push_back({wide(rng), wide(rng)});
    for (glm::vec2 p : probes) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        const auto listed = grid.Near(p);
        ASSERT_TRUE(listed.has_value());
        // Strictly rising ranks also mean no index is listed twice.
        for (std::size_t k = 1; k < listed->size(); ++k) ASSERT_LT(rank[(*listed)[k - 1]], rank[(*listed)[k]]);
        for (const u32 index : order) {
            const node& n = tree.Nodes()[index];
            const double dx = double(n.x) - p.x, dy = double(n.y) - p.y;
            // Only nodes strictly closer than REACH must be listed, so a node exactly 2.5 away may
            // be missing.
            if (dx * dx + dy * dy < double(REACH) * REACH) {
                ASSERT_NE(std::find(listed->begin(), listed->end(), index), listed->end()) << "missing node " << n.id;
            }
        }
    }
    constexpr float INF = std::numeric_limits<float>::infinity();
    // Infinite or NaN coordinates get no answer at all.
    for (glm::vec2 p : {glm::vec2(INF, 0.0f), glm::vec2(0.0f, std::nanf(""))}) EXPECT_FALSE(grid.Near(p).has_value());

    // A rebuilt tree needs a new grid.
    BuildFrom(tree, points);
    EXPECT_FALSE(grid.IsFor(tree));
}

TEST(ObstacleGrid, EmptyTreesAndObstaclesTooFarApart)
{
    KdTree empty(7);
    ObstacleGrid grid;
    grid.Build(empty, 2.0f);
    ASSERT_TRUE(grid.Near({1.0f, 1.0f}).has_value());
    EXPECT_TRUE(grid.Near({1.0f, 1.0f})->empty());

    // Two obstacles a hundred thousand units apart would need ten billion cells: no grid, the tree answers.
    KdTree far(3);
    BuildFrom(far, {{0.0f, 0.0f, 1}, {1e5f, 1e5f, 2}});
    grid.Build(far, 2.0f);
    EXPECT_TRUE(grid.IsFor(far));
    EXPECT_FALSE(grid.Near({0.0f, 0.0f}).has_value());
}

} // namespace
