/*
 * Tests a grid of unit cells used for blocking, path search and collision. Cells are numbered
 * column by column as y + x × height, and world points map to cells relative to the origin. Points
 * outside the grid or not finite are ignored by every query. The cases cover bounds, pushing a
 * circle out of blocked cells while damping its velocity by 0.97 per contact, raycasts and the
 * cells a segment crosses, neighbour order and corner rules, paths listed from the destination
 * back to the start, and debug drawing through both callbacks and real renderers.
 */
#include "Simulation/FieldSim/Server/NavGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Renderer/LineRenderer.h"
#include "Renderer/QuadRenderer.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"

namespace {

using V = std::vector<glm::vec2>;

TEST(NavGrid, CellNumbersAndBounds)
{
    // A single size gives a square grid; CellIndex(1, 2) = 2 + 1 × 3 = 5.
    const NavGrid grid({0, 0}, 3);
    EXPECT_EQ(grid.GetWidth(), 3u);
    EXPECT_EQ(grid.GetHeight(), 3u);
    EXPECT_EQ(grid.CellIndex(1, 2), 5u);
    EXPECT_EQ(grid.CellCoords(5), glm::vec2(1, 2));
    EXPECT_EQ(grid.CellIndex(2, 2), 8u);

    struct Case {
        i32 x, y;
        bool inside;
    };
    // The i32 minimum checks that a far negative x is rejected rather than wrapping into range.
    for (const Case c : {Case{-1, 0, false}, Case{0, 3, false}, Case{2, 2, true}, Case{3, 0, false}, Case{0, 0, true},
                         Case{0, -1, false}, Case{std::numeric_limits<i32>::min(), 1, false}})
        EXPECT_EQ(grid.InBounds(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(NavGrid, WidthAndHeightAreSeparate)
{
    // A non-square grid shows the width and height are not mixed up: CellIndex(1, 2) = 2 + 1 × 100
    // = 102.
    NavGrid grid({0, 0}, 200, 100);
    EXPECT_EQ(grid.GetWidth(), 200u);
    EXPECT_EQ(grid.GetHeight(), 100u);
    EXPECT_TRUE(grid.InBounds(150, 50));
    EXPECT_FALSE(grid.InBounds(50, 150));
    EXPECT_EQ(grid.CellIndex(1, 2), 102u); // columns hold height cells
    EXPECT_EQ(grid.CellCoords(102), glm::vec2(1, 2));

    grid.SetBlocked({150.5f, 99.5f});
    grid.SetBlocked({50.5f, 150.5f}); // below the bottom row: ignored
    EXPECT_TRUE(grid.IsBlocked({150.2f, 99.9f}));
    EXPECT_FALSE(grid.IsBlocked({50.5f, 150.5f}));
    // Any path to a point outside the grid is empty.
    EXPECT_EQ(grid.FindPath({0.5f, 0.5f}, {50.5f, 150.5f}), V{});
    // Two neighbouring cells give a path of two points: the destination and the start.
    EXPECT_EQ(grid.FindPath({199.5f, 99.5f}, {198.5f, 99.5f}).size(), 2u);
}

TEST(NavGrid, CoordinatesNoGridReaches)
{
    NavGrid grid({0, 0}, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Huge and NaN coordinates fall in no cell. Blocking them does nothing, paths to or from them
    // are empty, a ray from them reports clear, and a push leaves the velocity untouched.
    for (const glm::vec2 p : {glm::vec2(1e30f, 1), glm::vec2(-1e30f, 1), glm::vec2(nan, 1), glm::vec2(1, nan)}) {
        grid.SetBlocked(p);
        EXPECT_FALSE(grid.IsBlocked(p));
        EXPECT_EQ(grid.FindPath(p, {1, 1}), V{});
        EXPECT_EQ(grid.FindPath({1, 1}, p), V{});
        EXPECT_TRUE(grid.Raycast(p, {1, 1}).clear);
        glm::vec2 pos = p, vel(1, 1);
        grid.PushOutCircle(pos, vel);
        EXPECT_EQ(vel, glm::vec2(1, 1));
    }
    // None of the attempts above blocked any cell inside the grid.
    for (u32 x = 0; x < 4; ++x)
        for (u32 y = 0; y < 4; ++y) EXPECT_FALSE(grid.IsBlocked({x + 0.5f, y + 0.5f}));
}

TEST(NavGrid, PushOutCircle)
{
    struct Case {
        const char* name;
        bool block_1_0;
        glm::vec2 position, expected;
        float damping;
    };
    // The expected positions fit a circle of radius 0.25. At x = 0.9 it reaches 1.15 inside
    // blocked cell (1, 0) and ends at 1 − 0.25 = 0.75. At the cell centre it reaches only 0.25 to
    // 0.75. At 0.1 its probes at −0.15 lie outside the grid and do not count as blocked.
    const Case cases[] = {
        // Three of the eight probes fall into (1, 0): pushed once per probe, damped three times.
        {"straddling a blocked neighbour", true, {0.9f, 0.5f}, {0.75f, 0.5f}, 0.97f * 0.97f * 0.97f},
        {"wholly inside its own cell", true, {0.5f, 0.5f}, {0.5f, 0.5f}, 1.0f},
        {"straddling a free neighbour", false, {0.9f, 0.5f}, {0.9f, 0.5f}, 1.0f},
        {"probes outside the grid are skipped", true, {0.1f, 0.1f}, {0.1f, 0.1f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGrid grid({0, 0}, 3);
        if (c.block_1_0) grid.SetBlocked({1.5f, 0.5f});
        glm::vec2 pos = c.position, vel(2.0f, -1.0f);
        grid.PushOutCircle(pos, vel);
        EXPECT_NEAR(pos.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(pos.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(vel.x, 2.0f * c.damping, 1e-6f);
        EXPECT_NEAR(vel.y, -1.0f * c.damping, 1e-6f);
    }
    // This pins the value of three dampings so the expected velocities above can be checked by
    // hand.
    EXPECT_NEAR(0.97f * 0.97f * 0.97f, 0.912673f, 1e-6f);
}

TEST(NavGrid, CornerProbeDampsEvenWithoutMoving)
{
    // (1.15, 1.15) lies in (1, 1), blocked; the circle at (0.9, 0.9) overlaps that cell's corner only.
    NavGrid grid({0, 0}, 3);
    grid.SetBlocked({1.5f, 1.5f});
    glm::vec2 pos(0.9f, 0.9f), vel(1, 1);
    grid.PushOutCircle(pos, vel);
    // The distance from (0.9, 0.9) to the corner (1, 1) is √0.02 ≈ 0.1414. Moving along that
    // diagonal to distance 0.25 gives x = 1 − 0.25 × 0.1 / 0.1414 ≈ 0.823, and the single contact
    // damps vx from 1 to 0.97.
    const float d = std::sqrt(0.02f);
    EXPECT_NEAR(pos.x, 1.0f - 0.25f * 0.1f / d, 1e-5f); // moved straight away from the corner to distance 0.25
    EXPECT_NEAR(pos.y, pos.x, 1e-6f);
    EXPECT_NEAR(vel.x, 0.97f, 1e-6f);
}

TEST(NavGrid, RaycastAndCellsOnSegment)
{
    struct Case {
        const char* name;
        std::vector<glm::vec2> blocked;
        glm::vec2 from, to;
        bool clear;
        glm::vec2 point;
        std::vector<u64> cells; // on a 6 x 6 grid: number = y + 6x
    };
    // A blocked hit reports where the segment enters the cell, such as (3, 0.5) for cell (3, 0) or
    // y = 2.0 for cell (2, 1) approached from below. The listed cells stop before the blocked one
    // and at the grid edge. A clear ray leaves the point at (0, 0). A blocked start gives no cells
    // and reports the start itself as the point.
    const Case cases[] = {
        {"hits the blocked cell where it enters", {{3.5f, 0.5f}}, {0.5f, 0.5f}, {5.5f, 0.5f}, false, {3, 0.5f},
         {0, 6, 12}},
        {"clear", {}, {0.5f, 0.5f}, {5.5f, 0.5f}, true, {0, 0}, {0, 6, 12, 18, 24, 30}},
        {"blocked start", {{0.5f, 0.5f}}, {0.5f, 0.5f}, {5.5f, 0.5f}, false, {0.5f, 0.5f}, {}},
        {"ends before the blocked cell", {{3.5f, 0.5f}}, {0.5f, 0.5f}, {2.9f, 0.5f}, true, {0, 0}, {0, 6, 12}},
        {"leaving the grid", {}, {4.5f, 4.5f}, {9.5f, 4.5f}, true, {0, 0}, {28, 34}},
        {"going up", {{2.5f, 1.5f}}, {2.5f, 4.5f}, {2.5f, 0.2f}, false, {2.5f, 2.0f}, {16, 15, 14}},
        // An exact corner crossing steps in y first.
        {"diagonal through corners", {}, {0.5f, 0.5f}, {2.5f, 2.5f}, true, {0, 0}, {0, 1, 7, 8, 14}},
        {"zero length in a free cell", {}, {1.5f, 1.5f}, {1.5f, 1.5f}, true, {0, 0}, {7}},
        {"zero length in a blocked cell", {{1.5f, 1.5f}}, {1.5f, 1.5f}, {1.5f, 1.5f}, false, {1.5f, 1.5f}, {}},
        {"zero length outside", {}, {-3, 1}, {-3, 1}, true, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGrid grid({0, 0}, 6);
        for (glm::vec2 b : c.blocked) grid.SetBlocked(b);
        const NavGrid::RaycastResult hit = grid.Raycast(c.from, c.to);
        EXPECT_EQ(hit.clear, c.clear);
        EXPECT_NEAR(hit.point.x, c.point.x, 1e-5f);
        EXPECT_NEAR(hit.point.y, c.point.y, 1e-5f);
        EXPECT_EQ(grid.CellsOnSegment(c.from, c.to), c.cells);
    }
}

TEST(NavGrid, Neighbours)
{
    NavGrid grid({0, 0}, 3);
    // Edge neighbours first (up, left, right, down), then the diagonals.
    EXPECT_EQ(grid.GetNeighbours(4), (std::vector<u32>{3, 1, 7, 5, 0, 6, 2, 8}));
    EXPECT_EQ(grid.GetNeighbours(0), (std::vector<u32>{3, 1, 4}));
    // Blocking cell 3 also removes diagonals 0 and 6, because reaching them would cut past the
    // blocked cell's corners.
    grid.SetBlocked({1.5f, 0.5f}); // (1, 0): gone, and so are the diagonals past its corners
    EXPECT_EQ(grid.GetNeighbours(4), (std::vector<u32>{1, 7, 5, 2, 8}));

    struct Case {
        u32 height, a, b;
        bool diagonal;
    };
    for (const Case c : {Case{3, 4, 8, true}, Case{3, 4, 0, true}, Case{3, 4, 5, false}, Case{3, 4, 7, false},
                         Case{3, 2, 6, false}, // number arithmetic would wrap from (0, 2) to (2, 0)
                         Case{2, 0, 1, false}, // an edge step on a grid two cells high
                         Case{2, 0, 3, true}}) {
        // Each grid is 4 wide with the case's height, because the step test depends on the height
        // used in the numbering: on height 2, cell 3 is (1, 1), diagonal from 0.
        const NavGrid g({0, 0}, 4, c.height);
        EXPECT_EQ(g.IsDiagonalStep(c.a, c.b), c.diagonal) << c.height << ": " << c.a << "->" << c.b;
    }
}

// Renders a path as the cells it visits, for readable failures.
std::string Cells(const V& path)
{
    std::string s;
    // The coordinates are truncated to ints, so world points print as the cell that holds them.
    for (glm::vec2 p : path) s += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
    return s;
}

TEST(NavGrid, FindPath)
{
    struct Case {
        const char* name;
        u32 size;
        std::vector<glm::vec2> blocked;
        glm::vec2 from, to;
        V expected;
    };
    // A path lists the destination point first and works back through cell centres to the start. A
    // path within one cell holds only the destination. A blocked or outside endpoint, or a target
    // walled off, gives an empty path.
    const Case cases[] = {
        {"diagonal across a free grid", 3, {}, {0.5f, 0.5f}, {2.2f, 2.7f}, {{2.2f, 2.7f}, {1.5f, 1.5f}, {0.5f, 0.5f}}},
        {"same cell", 3, {}, {0.5f, 0.5f}, {0.9f, 0.1f}, {{0.9f, 0.1f}}},
        {"blocked destination", 3, {{2.5f, 2.5f}}, {0.5f, 0.5f}, {2.5f, 2.5f}, {}},
        {"destination outside", 3, {}, {0.5f, 0.5f}, {3.5f, 0.5f}, {}},
        {"start outside", 3, {}, {-1.5f, 0.5f}, {2.5f, 2.5f}, {}},
        {"start far outside", 3, {}, {0.5f, 70.0f}, {2.5f, 2.5f}, {}},
        {"walled off", 3, {{1.5f, 0.5f}, {1.5f, 1.5f}, {1.5f, 2.5f}}, {0.5f, 0.5f}, {2.5f, 0.5f}, {}},
        // Around a wall, never cutting its corners: down column 0, across row 2, up column 2.
        {"around a wall", 3, {{1.5f, 0.5f}, {1.5f, 1.5f}}, {0.5f, 0.5f}, {2.5f, 0.5f},
         {{2.5f, 0.5f}, {2.5f, 1.5f}, {2.5f, 2.5f}, {1.5f, 2.5f}, {0.5f, 2.5f}, {0.5f, 1.5f}, {0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavGrid grid({0, 0}, c.size);
        for (glm::vec2 b : c.blocked) grid.SetBlocked(b);
        const V path = grid.FindPath(c.from, c.to);
        EXPECT_EQ(path, c.expected) << Cells(path);
    }
}

TEST(NavGrid, ShortestPathIsShortestOnALargerMaze)
{
    // A 10 x 10 grid with a wall at x = 5 open only at y = 9. Diagonals may not cut the wall's corners,
    // so the gap is entered from (4, 9) and left to (6, 9). Cheapest: (0,0)->(4,9) in 4 diagonal and 5
    // straight steps, two straight steps through the gap, (6,9)->(9,0) in 3 diagonal and 6 straight.
    NavGrid grid({0, 0}, 10);
    for (int y = 0; y < 9; ++y) grid.SetBlocked({5.5f, y + 0.5f});
    // Unlike FindPath, ShortestPath returns integer cell corners, front at the destination (9, 0)
    // and back at the start (0, 0).
    const V path = grid.ShortestPath({0.5f, 0.5f}, {9.5f, 0.5f});
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), glm::vec2(9, 0));
    EXPECT_EQ(path.back(), glm::vec2(0, 0));
    float cost = 0.0f;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const glm::vec2 a = path[i], b = path[i + 1];
        const float dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
        ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0) << Cells(path);
        // Adding 0.5 turns a cell corner into its centre before the blocked test.
        ASSERT_FALSE(grid.IsBlocked(b + 0.5f)) << Cells(path);
        if (dx + dy == 2) {
            // No corner cutting: both cells the diagonal touches are free.
            ASSERT_FALSE(grid.IsBlocked(glm::vec2(b.x, a.y) + 0.5f)) << Cells(path);
            ASSERT_FALSE(grid.IsBlocked(glm::vec2(a.x, b.y) + 0.5f)) << Cells(path);
        }
        // The costs are 1.414 for a diagonal step and 1 for a straight step. The expected total
        // counts 4 + 3 = 7 diagonals and 5 + 2 + 6 = 13 straight steps.
        cost += dx + dy == 2 ? 1.414f : 1.0f;
    }
    EXPECT_NEAR(cost, 7 * 1.414f + 13, 1e-4f) << Cells(path);
}

TEST(NavGrid, DebugShapes)
{
    // The grid is 2 wide and 3 high with its origin at (10, 20): 3 vertical and 4 horizontal red
    // lines, offset by the origin, and one quad for blocked cell (1, 2).
    NavGrid grid({10, 20}, 2, 3);
    grid.SetBlocked({1.5f, 2.5f});
    std::vector<std::pair<glm::vec2, glm::vec2>> lines;
    std::vector<glm::vec2> cells;
    grid.DebugShapes(
        [&](glm::vec2 a, glm::vec2 b, u32 colour) {
            lines.emplace_back(a, b);
            EXPECT_EQ(colour, 0xFF0000FFu);
        },
        [&](glm::vec2 corner, u32 colour) {
            cells.push_back(corner);
            EXPECT_EQ(colour, PALETTE_3);
        });
    const std::vector<std::pair<glm::vec2, glm::vec2>> expected{
        {{10, 20}, {10, 23}}, {{11, 20}, {11, 23}}, {{12, 20}, {12, 23}},                      // x = 0 .. 2
        {{10, 20}, {12, 20}}, {{10, 21}, {12, 21}}, {{10, 22}, {12, 22}}, {{10, 23}, {12, 23}}, // y = 0 .. 3
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(cells, V{glm::vec2(1, 2)}); // cell quads are not offset by the origin
}

class NavGridDraw : public GLContextTest {};

TEST_F(NavGridDraw, GridLinesInFrontOfBlockedCells)
{
    // 32 pixels per cell: a 4 x 4 grid fills the top-left half of the window.
    Camera camera({0.0f, 0.0f, 0.0f}, 256.0f, 256.0f);
    camera.SetViewSize({8.0f, 8.0f});
    NavGrid grid({0, 0}, 4, 4);
    grid.SetBlocked({1.5f, 2.5f});
    LineRenderer lines("shaders/line_vertex.glsl", "shaders/line_fragment.glsl");
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", 0);
    // DrawDebug only queues shapes: 5 + 5 grid lines for a 4 × 4 grid, and one quad for the
    // blocked cell.
    grid.DrawDebug(lines, quads);
    EXPECT_EQ(lines.GetQueuedCount(), 10u);
    EXPECT_EQ(quads.GetQueuedCount(), 1u);
    // Quads are rendered before lines, so the grid lines end up drawn over the blocked cell.
    quads.Render(camera.GetViewProjection());
    lines.Render(camera.GetViewProjection());
    constexpr u32 RED = 0xFF0000FFu;
    // At 32 pixels per cell, pixel (48, 80) is 1.5 and 2.5 cells in, so it lies inside blocked
    // cell (1, 2).
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(48, 80), PALETTE_3)) << "inside the blocked cell";
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(16, 16), 0xFF000000u)) << "inside a free cell";
    // A line on a pixel boundary lands on either side of it.
    EXPECT_TRUE(ReadPixel(63, 80) == RED || ReadPixel(64, 80) == RED) << "the line x = 2 on the blocked cell's edge";
    EXPECT_TRUE(ReadPixel(48, 63) == RED || ReadPixel(48, 64) == RED) << "the line y = 2";
    // Pixel 200 is past the grid's 4 × 32 = 128 pixels, where nothing is drawn.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(200, 200), 0xFF000000u)) << "beyond the grid";
}

} // namespace
