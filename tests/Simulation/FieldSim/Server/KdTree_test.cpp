#include "Simulation/FieldSim/Server/KdTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "Engine/Camera.h"
#include "Renderer/LineRenderer.h"
#include "Renderer/RenderTestSupport.h"
#include "Simulation/FieldSim/Server/KdTreeTestPoints.h"
#include "support/GLContext.h"

namespace {

using namespace kdtest;

TEST(KdTree, CapacityIsTheSmallestFullTreeInSixtyFourBits)
{
    const std::pair<u64, u64> cases[] = {
        {0, 0}, {1, 1}, {2, 3}, {3, 3}, {7, 7}, {8, 15}, {1000000, 1048575},
        // Beyond 32-bit arithmetic.
        {u64{1} << 31, (u64{1} << 32) - 1}, {u64{1} << 32, (u64{1} << 33) - 1}, {~u64{0}, ~u64{0}},
    };
    for (auto [size, capacity] : cases) EXPECT_EQ(KdTree::CapacityFor(size), capacity) << size;

    KdTree big(1000000);
    EXPECT_EQ(big.GetCapacity(), 1048575u);
    EXPECT_EQ(big.GetSize(), 1000000u);
    EXPECT_EQ(big.GetJobCount(), 126u);
    EXPECT_TRUE(std::all_of(big.Nodes().begin(), big.Nodes().end(), KdTree::IsEmpty));
}

TEST(KdTree, EmptyTreeOfSizeZero)
{
    KdTree tree(0);
    BuildFrom(tree, {{0, 0, 1}, {1, 1, 2}});
    EXPECT_TRUE(tree.m_points.empty());
    EXPECT_TRUE(Query(tree, {0, 0}, 100.0f).empty());
    int visited = 0;
    tree.Walk([&](const node&, u64) { ++visited; return KdTree::Descend{true, true}; });
    EXPECT_EQ(visited, 0);
}

TEST(KdTree, NodeLayouts)
{
    struct Case {
        const char* name;
        u64 size;
        std::vector<node> points;
        std::vector<node> expected; // id EMPTY_ID: an empty node (its coordinates are not compared)
    };
    constexpr u32 E = KdTree::EMPTY_ID;
    const Case cases[] = {
        {"median on x, children by x", 7, {{0, 0, 10}, {2, 0, 11}, {1, 5, 12}},
         {{1, 5, 12}, {0, 0, 10}, {2, 0, 11}, {0, 0, E}, {0, 0, E}, {0, 0, E}, {0, 0, E}}},
        {"equal x: the larger y is the median", 3, {{1, 2, 20}, {1, 7, 21}}, {{1, 7, 21}, {1, 2, 20}, {0, 0, E}}},
        {"odd depth splits on y, ties by x", 7,
         {{0, 3, 1}, {-1, 1, 2}, {-2, 1, 3}, {5, 0, 4}, {6, 9, 5}, {4, -4, 6}, {7, 7, 7}},
         // depth 0 by x: median (4,-4); left {(0,3),(-1,1),(-2,1)} by y then x: median (-1,1), below (-2,1);
         // right {(5,0),(6,9),(7,7)} by y: median (7,7).
         {{4, -4, 6}, {-1, 1, 2}, {7, 7, 7}, {-2, 1, 3}, {0, 3, 1}, {5, 0, 4}, {6, 9, 5}}},
        {"no points", 3, {}, {{0, 0, E}, {0, 0, E}, {0, 0, E}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTree tree(c.size);
        tree.m_points.push_back({9, 9, 99}); // a previous tick's tree is overwritten
        tree.Build(tree.m_points.data(), 1);
        BuildFrom(tree, c.points);
        ASSERT_EQ(tree.Nodes().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const node& got = tree.Nodes()[i];
            const node& want = c.expected[i];
            if (want.id == E) {
                EXPECT_TRUE(KdTree::IsEmpty(got)) << "node " << i;
            } else {
                EXPECT_EQ(std::tie(got.x, got.y, got.id), std::tie(want.x, want.y, want.id)) << "node " << i;
            }
        }
    }
}

TEST(KdTree, QueryBoundariesAndBuffers)
{
    KdTree tree(7);
    BuildFrom(tree, {{1, 0, 1}, {0, 0.5f, 2}});
    EXPECT_TRUE(tree.m_points.empty());
    EXPECT_EQ(Query(tree, {0, 0}, 1.0f), (std::vector<u32>{2})); // (1, 0) lies exactly on the radius
    EXPECT_EQ(Query(tree, {1, 0}, 0.001f), (std::vector<u32>{1})); // the asking point itself
    EXPECT_TRUE(Query(tree, {1, 0}, 0.0f).empty());

    // Building again from an empty buffer empties the tree.
    tree.Build(tree.m_points.data(), tree.m_points.size());
    EXPECT_TRUE(KdTree::IsEmpty(tree.Nodes()[0]));
    EXPECT_TRUE(Query(tree, {0, 0}, 100.0f).empty());
}

TEST(KdTree, IdsWithTheNullIndexReadAsEmpty)
{
    // A point whose id has all low 20 bits set stops its branch like an empty node.
    KdTree tree(3);
    BuildFrom(tree, {{0, 0, 0x000FFFFFu}, {1, 0, 5}, {2, 0, 6}});
    // (0, 0) lands at node 1, whose id reads as empty.
    EXPECT_EQ(Query(tree, {1, 0}, 10.0f), (std::vector<u32>{5, 6}));
}

TEST(KdTree, MorePointsThanCapacityKeepsOnlyStoredOnes)
{
    KdTree tree(3);
    std::vector<node> points;
    for (u32 i = 0; i < 20; ++i) points.push_back({float(i), float(i % 3), i});
    BuildFrom(tree, points);
    std::vector<node> stored(tree.Nodes().begin(), tree.Nodes().end());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), KdTree::IsEmpty));
    EXPECT_EQ(Query(tree, {10, 1}, 100.0f), Ids(stored));
}

TEST(KdTree, QueryRadiusEqualsBruteForce)
{
    std::mt19937 rng(1234);
    for (int kind = 0; kind < 5; ++kind) {
        for (u32 n : {1u, 2u, 3u, 4u, 7u, 8u, 100u, 1000u, 3000u}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " n " << n);
            const std::vector<node> points = MakePoints(kind, n, rng);
            KdTree tree(n);
            BuildFrom(tree, points);
            std::vector<glm::vec2> centres{{0, 0}, {1.5f, 0}, {-4, -4}, {60, 0}};
            for (u32 i = 0; i < n; i += std::max(1u, n / 20)) centres.push_back({points[i].x, points[i].y});
            for (glm::vec2 c : centres)
                for (float r : {0.0f, 0.5f, 0.6f, 1.0f, 2.0f, 3.0f, 200.0f})
                    ASSERT_EQ(Query(tree, c, r), BruteForce(points, c, r)) << c.x << "," << c.y << " r " << r;
        }
    }
}

// The nodes a query can reach, from the root down, are the same in both trees.
bool SameReachableNodes(const KdTree& a, const KdTree& b, u64 i = 0)
{
    const bool in_a = i < a.GetCapacity() && !KdTree::IsEmpty(a.Nodes()[i]);
    const bool in_b = i < b.GetCapacity() && !KdTree::IsEmpty(b.Nodes()[i]);
    if (!in_a || !in_b) return in_a == in_b;
    return std::memcmp(&a.Nodes()[i], &b.Nodes()[i], sizeof(node)) == 0 && SameReachableNodes(a, b, 2 * i + 1) &&
           SameReachableNodes(a, b, 2 * i + 2);
}

// The points of one tick after another: each moves a little, every so often one dies, now and then one
// is born, and once the whole input arrives scrambled.
void NextTick(std::vector<node>& points, std::mt19937& rng, u32& next_id, bool on_grid)
{
    std::uniform_real_distribution<float> step(-0.3f, 0.3f);
    std::uniform_int_distribution<int> grid_step(-1, 1);
    std::vector<node> next;
    for (const node& n : points) {
        if (rng() % 40 == 0) continue;
        node moved = n;
        moved.x += on_grid ? float(grid_step(rng)) : step(rng);
        moved.y += on_grid ? float(grid_step(rng)) : step(rng);
        next.push_back(moved);
        if (rng() % 200 == 0) next.push_back({n.x, n.y + (on_grid ? 1.0f : 0.01f), next_id++});
    }
    if (rng() % 5 == 0) std::shuffle(next.begin(), next.end(), rng);
    points = std::move(next);
}

TEST(KdTree, RebuildsOverMovingPointsMatchFreshBuilds)
{
    std::mt19937 rng(42);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind);
        std::vector<node> points = MakePoints(kind, 5000, rng);
        u32 next_id = 5000;
        KdTree rebuilt(8000);
        for (int tick = 0; tick < 12; ++tick) {
            SCOPED_TRACE(::testing::Message() << "tick " << tick);
            BuildFrom(rebuilt, points);
            KdTree fresh(8000);
            BuildFrom(fresh, points);
            if (kind == 0) {
                // Distinct points make one tree whatever the order they come in.
                EXPECT_TRUE(SameReachableNodes(rebuilt, fresh));
            } else {
                for (u32 i = 0; i < points.size(); i += 97)
                    ASSERT_EQ(Query(rebuilt, {points[i].x, points[i].y}, 1.5f),
                              BruteForce(points, {points[i].x, points[i].y}, 1.5f));
            }
            NextTick(points, rng, next_id, kind == 1);
        }
    }
}

TEST(KdTree, ReachesAnswersWhetherTheWalkWouldVisit)
{
    std::mt19937 rng(17);
    for (int kind : {0, 1, 3}) {
        KdTree tree(1000);
        BuildFrom(tree, MakePoints(kind, 1000, rng));
        const std::vector<node> points = MakePoints(kind, 700, rng);
        BuildFrom(tree, points);
        std::uniform_real_distribution<float> coord(-52.0f, 52.0f);
        for (int q = 0; q < 40; ++q) {
            const KdTree::Ball ball({coord(rng), coord(rng)}, q % 2 == 0 ? 1.0f : 12.0f);
            const auto enter = [&ball](const node& n, u64 depth) { return ball.Enter(n, depth); };
            std::vector<bool> visited(tree.GetCapacity() + 1, false);
            tree.Walk([&](const node& n, u64 depth) {
                visited[static_cast<std::size_t>(&n - tree.Nodes().data())] = true;
                return enter(n, depth);
            });
            // Stale nodes below the leaves of an earlier, larger build are never reached either.
            for (u64 i = 0; i <= tree.GetCapacity(); ++i)
                ASSERT_EQ(tree.Reaches(i, enter), bool(visited[i])) << "kind " << kind << ", node " << i;
        }
    }
}

TEST(KdTree, GenerationsChangeWithTheNodes)
{
    KdTree a(7), b(7);
    EXPECT_NE(a.Generation(), b.Generation());
    const u64 built = (BuildFrom(a, {{1, 1, 1}}), a.Generation());
    EXPECT_NE(built, b.Generation());
    BuildFrom(a, {{1, 1, 1}});
    EXPECT_NE(a.Generation(), built);
    const u64 before_clear = a.Generation();
    a.Clear();
    EXPECT_NE(a.Generation(), before_clear);
    const KdTree copy(a);
    EXPECT_NE(copy.Generation(), a.Generation());
    const u64 moved_from = a.Generation();
    b = std::move(a);
    EXPECT_NE(b.Generation(), moved_from);
    EXPECT_NE(a.Generation(), moved_from);
}

// An agent whose numbers broke has a NaN or infinite position. Such points must not take part in the
// median selection, where they break the order and mislead queries about everyone else; they are left
// out, and every query over the others stays right.
TEST(KdTree, NonFinitePointsAreLeftOutAndQueriesStayRight)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const node broken[] = {{nan, 0, 0}, {0, nan, 0}, {nan, nan, 0}, {inf, 1, 0}, {1, -inf, 0}, {-inf, inf, 0}};
    std::mt19937 rng(77);
    for (const u32 every : {1000u, 100u, 7u}) {
        SCOPED_TRACE(testing::Message() << "one broken point in " << every);
        std::vector<node> points = MakePoints(0, 3000, rng);
        u32 finite = 0;
        for (u32 i = 0; i < points.size(); ++i) {
            if (i % every == every / 2) {
                points[i] = broken[i % std::size(broken)];
                points[i].id = i;
            } else {
                ++finite;
            }
        }
        KdTree tree(points.size());
        BuildFrom(tree, points);
        EXPECT_EQ(std::count_if(tree.Nodes().begin(), tree.Nodes().end(), [](const node& n) { return !KdTree::IsEmpty(n); }),
                  static_cast<std::ptrdiff_t>(finite));
        for (const node& n : tree.Nodes()) {
            if (!KdTree::IsEmpty(n)) {
                EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y)) << n.id;
            }
        }
        // The reference skips the broken points by itself: no distance to them is below any radius.
        for (const node& centre : points)
            for (float r : {0.6f, 2.0f, 10.0f})
                ASSERT_EQ(Query(tree, {centre.x, centre.y}, r), BruteForce(points, {centre.x, centre.y}, r))
                    << centre.x << "," << centre.y << " r " << r;
    }
}

TEST(KdTree, WalkStopsAtTheCapacity)
{
    // A full tree: every last-level node holds a point, so a walk that always descends would run past
    // the node array without the capacity bound.
    KdTree tree(7);
    BuildFrom(tree, {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}, {6, 0, 6}});
    std::vector<std::pair<u32, u64>> visited;
    tree.Walk([&](const node& n, u64 depth) {
        visited.emplace_back(n.id, depth);
        return KdTree::Descend{true, true};
    });
    // Pre-order: root, its lower subtree, then its upper subtree.
    const std::vector<std::pair<u32, u64>> expected{{3, 0}, {1, 1}, {0, 2}, {2, 2}, {5, 1}, {4, 2}, {6, 2}};
    EXPECT_EQ(visited, expected);

    std::vector<u32> lower_only;
    tree.Walk([&](const node& n, u64) {
        lower_only.push_back(n.id);
        return KdTree::Descend{true, false};
    });
    EXPECT_EQ(lower_only, (std::vector<u32>{3, 1, 0}));
}

TEST(KdTree, CopyAndMove)
{
    KdTree source(7);
    BuildFrom(source, {{0, 0, 1}, {2, 0, 2}, {1, 5, 3}});
    source.SetSplitDepth(2);

    KdTree copy(source);
    EXPECT_TRUE(SameNodes(copy, source));
    EXPECT_EQ(copy.GetSplitDepth(), 2u);
    BuildFrom(copy, {{4, 4, 9}});
    EXPECT_EQ(Query(source, {1, 1}, 10.0f), (std::vector<u32>{1, 2, 3})); // the copy owns its nodes

    KdTree assigned(100);
    assigned = source;
    EXPECT_TRUE(SameNodes(assigned, source));

    KdTree moved(std::move(source));
    EXPECT_EQ(moved.GetCapacity(), 7u);
    EXPECT_EQ(Query(moved, {1, 1}, 10.0f), (std::vector<u32>{1, 2, 3}));
    // The moved-from tree has no nodes and says so: queries, walks and builds on it touch nothing.
    EXPECT_EQ(source.GetCapacity(), 0u);
    EXPECT_TRUE(source.Nodes().empty());
    EXPECT_TRUE(Query(source, {1, 1}, 10.0f).empty());
    BuildFrom(source, {{1, 1, 1}});
    EXPECT_TRUE(Query(source, {1, 1}, 10.0f).empty());

    KdTree target(3);
    target = std::move(moved);
    EXPECT_EQ(target.GetCapacity(), 7u);
    EXPECT_EQ(moved.GetCapacity(), 0u);
    EXPECT_TRUE(Query(moved, {1, 1}, 10.0f).empty());
    EXPECT_EQ(Query(target, {1, 1}, 10.0f), (std::vector<u32>{1, 2, 3}));
}

TEST(KdTree, DebugLines)
{
    struct Line {
        glm::vec2 a, b;
        u32 colour;
        bool operator==(const Line&) const = default;
    };
    KdTree tree(7);
    BuildFrom(tree, {{0, 0, 1}, {2, 0, 2}, {1, 5, 3}});
    std::vector<Line> lines;
    tree.DebugLines([&](glm::vec2 a, glm::vec2 b, u32 colour) { lines.push_back({a, b, colour}); });
    constexpr float E = 50000.0f;
    const std::vector<Line> expected{
        {{-E, -E}, {E, -E}, 0xFF00FFFF}, {{E, -E}, {E, E}, 0xFF00FFFF},
        {{-E, E}, {E, E}, 0xFF00FFFF},   {{-E, -E}, {-E, E}, 0xFF00FFFF},
        {{1, 5}, {0, 0}, 0xFF0000FF},    {{1, 5}, {2, 0}, 0xFF00FF00},  // root to its children
        {{1, -E}, {1, E}, 0xFFFFFF00},                                   // root split x = 1
        {{-E, 0}, {1, 0}, 0xFF9080FA},                                   // left child: left of x = 1
        {{1, 0}, {E, 0}, 0xFF9080FA},                                    // right child: right of it
    };
    EXPECT_EQ(lines, expected);
}

class KdTreeDraw : public GLContextTest {};

TEST_F(KdTreeDraw, SplitsAndChildLinksAtDepthZero)
{
    KdTree tree(3);
    BuildFrom(tree, {{100.5f, 60.5f, 1}, {40.5f, 30.5f, 2}});
    LineRenderer lines("shaders/line_vertex.glsl", "shaders/line_fragment.glsl");
    tree.DrawDebug(lines);
    lines.Render(rtest::PixelCamera());
    // Root (100.5, 60.5): its split x = 100.5 over the whole height, its link to the left child red.
    // The child (40.5, 30.5) splits on y across the region left of the root's split.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 200), 0xFFFFFF00u));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(70, 45), 0xFF0000FFu));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(10, 30), 0xFF9080FAu));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(150, 30), 0xFF000000u)) << "the child's split stops at the root's";
}

} // namespace
