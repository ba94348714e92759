#include "Simulation/FieldSim/Server/KdTreeCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/KdTreeTestPoints.h"

namespace {

using namespace kdtest;

constexpr float RADIUS = 0.6f;
constexpr float CELL = RADIUS / 0.85f; // the collision pass's grid

// Every call of a query, in order: the node's id and coordinates.
using Calls = std::vector<node>;

Calls ByTree(const KdTree& tree, glm::vec2 centre, float radius, u32 skip)
{
    Calls calls;
    tree.QueryRadius(centre, radius, [&](const node& n) {
        if (n.id != skip) calls.push_back(n);
    });
    return calls;
}

Calls ByCells(const KdTreeCells& cells, const KdTree& tree, glm::vec2 centre, float radius, u32 skip)
{
    Calls calls;
    cells.QueryRadiusExcept(tree, centre, radius, skip, [&](const node& n) { calls.push_back(n); });
    return calls;
}

std::string Describe(const Calls& calls)
{
    std::string text;
    for (const node& n : calls)
        text += std::to_string(n.id) + "@(" + std::to_string(n.x) + ", " + std::to_string(n.y) + ") ";
    return text;
}

// The grid's answer is the tree's, call for call, for a query at every point (leaving that point out,
// as the collision pass leaves out the body itself) and at points between them.
void ExpectSameAsTree(const KdTreeCells& cells, const KdTree& tree, const std::vector<node>& points, float radius,
                      std::mt19937& rng)
{
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    int compared = 0;
    for (const node& p : points) {
        for (const glm::vec2 centre : {glm::vec2(p.x, p.y), glm::vec2(p.x + jitter(rng), p.y + jitter(rng))}) {
            const Calls want = ByTree(tree, centre, radius, p.id);
            const Calls got = ByCells(cells, tree, centre, radius, p.id);
            ASSERT_EQ(Describe(got), Describe(want))
                << "centre (" << centre.x << ", " << centre.y << "), radius " << radius;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// Soldiers in ranks and files: many share one coordinate, so the tree's splits lie on them and balls
// straddle them; spacing below the radius, so balls find several neighbours.
std::vector<node> Formation(u32 ranks, u32 files, float spacing, glm::vec2 origin)
{
    std::vector<node> points;
    for (u32 r = 0; r < ranks; ++r)
        for (u32 f = 0; f < files; ++f)
            points.push_back({origin.x + static_cast<float>(f) * spacing, origin.y + static_cast<float>(r) * spacing,
                              r * files + f});
    return points;
}

TEST(KdTreeCells, ReportsWhatTheTreeReportsInItsOrder)
{
    struct Case {
        const char* name;
        std::vector<node> points;
        u64 tree_size;
        float radius;
    };
    std::mt19937 rng(7);
    std::vector<node> scattered = MakePoints(0, 3000, rng); // over 100 x 100: few neighbours
    for (node& n : scattered) n.x *= 0.2f, n.y *= 0.2f;     // over 20 x 20: some
    std::vector<node> clustered = MakePoints(3, 2000, rng); // few x, close y: many on one split
    std::vector<node> lattice;                              // on a 0.1 lattice: many exactly on the ball's edge
    for (u32 i = 0; i < 1500; ++i)
        lattice.push_back({static_cast<float>(i % 40) * 0.1f - 2.0f, static_cast<float>(i / 40) * 0.1f, i});
    const Case cases[] = {
        {"scattered", scattered, 4096, RADIUS},
        {"formation", Formation(40, 60, 0.55f, {-13.0f, 7.0f}), 4096, RADIUS},
        {"formation across the origin", Formation(30, 30, 0.5f, {-7.25f, -7.25f}), 1024, RADIUS},
        {"clustered", clustered, 2048, RADIUS},
        {"lattice", lattice, 2048, RADIUS},
        {"smaller radius", Formation(20, 20, 0.3f, {3.0f, 3.0f}), 512, 0.25f},
        {"more points than the tree holds", scattered, 1000, RADIUS},
        {"a crowd on one spot (more than the grid keeps)", MakePoints(4, 40, rng), 64, RADIUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTree tree(c.tree_size);
        BuildFrom(tree, c.points);
        KdTreeCells cells(CELL);
        cells.Build(tree);
        ExpectSameAsTree(cells, tree, c.points, c.radius, rng);
    }

    // Here the ball's bound below the centre, centre - radius, rounds up onto two points that are
    // still inside the ball: the tree does not enter the side below a split on that bound, so it
    // reports the point at the split and not the other.
    const float centre = 2.60000992f;
    const std::vector<node> on_bound = {{centre - RADIUS, 0.0f, 1}, {centre - RADIUS, 0.0f, 2}};
    KdTree tree(3);
    BuildFrom(tree, on_bound);
    KdTreeCells cells(CELL);
    cells.Build(tree);
    const Calls want = ByTree(tree, {centre, 0.0f}, RADIUS, 99);
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(Describe(ByCells(cells, tree, {centre, 0.0f}, RADIUS, 99)), Describe(want));
}

TEST(KdTreeCells, AsksTheTreeWhereTheGridCannotAnswer)
{
    std::mt19937 rng(11);
    const std::vector<node> points = Formation(20, 20, 0.5f, {0.0f, 0.0f});
    KdTree tree(1024);
    BuildFrom(tree, points);
    KdTreeCells cells(CELL);
    cells.Build(tree);

    // A radius beyond the grid's reach.
    ExpectSameAsTree(cells, tree, points, 2.5f, rng);

    // Centres that are no number or far off.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const glm::vec2 centre : {glm::vec2(nan, 1.0f), glm::vec2(1.0f, nan), glm::vec2(1.0e9f, 1.0e9f)})
        EXPECT_EQ(Describe(ByCells(cells, tree, centre, RADIUS, 0)), Describe(ByTree(tree, centre, RADIUS, 0)));

    // A crowd far out, beyond the grid's extent, found from there.
    std::vector<node> far_out = Formation(10, 10, 0.5f, {40000.0f, -50000.0f});
    KdTree far_tree(256);
    BuildFrom(far_tree, far_out);
    cells.Build(far_tree);
    ExpectSameAsTree(cells, far_tree, far_out, RADIUS, rng);

    // The tree rebuilt over other points since the grid's build: the grid no longer answers for it, and
    // nodes of the old build left below the new one's empty ones are no answer either.
    KdTree moved(1024);
    BuildFrom(moved, points);
    cells.Build(moved);
    const std::vector<node> fewer = Formation(5, 7, 0.5f, {1.0f, 1.0f});
    BuildFrom(moved, fewer);
    ExpectSameAsTree(cells, moved, points, RADIUS, rng);
    cells.Build(moved);
    ExpectSameAsTree(cells, moved, points, RADIUS, rng);
}

} // namespace
