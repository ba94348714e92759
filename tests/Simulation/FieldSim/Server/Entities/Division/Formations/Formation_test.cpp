/*
 * Checks how a Formation fits a division of a given size and separation onto a front segment. The
 * column count is what the front's length holds, cut to the size and never below one, and the rows
 * follow from size over columns. The front's end is moved along its direction from the unchanged
 * start to match those columns. Slots are laid out behind that front, Contains tests the rectangle
 * they fill, and the setters and MoveTo refit the same way. Broken input falls back to finite
 * values, and the last test reads the debug view through the GUI's text log.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/FloatSpecials.h"
#include "support/HeadlessGuiContext.h"
#include "support/Vec2Checks.h"

namespace {

// One fit: the front, soldiers and spacing given, then the columns, rows, front end b and depth
// expected. Depth is rows times separation, so 20 soldiers in 10 columns of 1 give depth 2.
struct FitCase {
    const char* name;
    Segment front;
    i32 size;
    float separation;
    i32 cols, rows;
    glm::vec2 b;
    float depth;
};

TEST(Formation, FitsTheFrontItIsGiven) {
    // In "diagonal front", the front is 10 long at separation 2, room for 5 columns, but 4
    // soldiers cut it to 4. So b is the start plus the unit direction (0.6, 0.8) times 8, which is
    // (14.8, 16.4).
    const FitCase cases[] = {
        {"front longer than one rank is cut to it", {{0, 0}, {10, 0}}, 8, 1, 8, 1, {8, 0}, 1},
        {"whole columns that fit, two rows", {{0, 0}, {10, 0}}, 20, 1, 10, 2, {10, 0}, 2},
        {"within the slack of one rank", {{0, 0}, {7.998f, 0}}, 8, 1, 8, 1, {8, 0}, 1},
        {"shorter than one separation keeps one column", {{0, 0}, {0.9f, 0}}, 5, 1, 1, 5, {1, 0}, 5},
        {"slack counts in single precision", {{0, 0}, {2.997f, 0}}, 10, 1, 3, 4, {3, 0}, 4},
        {"just short of the slack loses a column", {{0, 0}, {2.996f, 0}}, 10, 1, 2, 5, {2, 0}, 5},
        {"diagonal front", {{10, 10}, {16, 18}}, 4, 2, 4, 1, {14.8f, 16.4f}, 2},
        {"wide separation on a long front", {{0, 0}, {100, 0}}, 8, 2, 8, 1, {16, 0}, 2},
        {"one soldier", {{0, 0}, {0, 5}}, 1, 1, 1, 1, {0, 1}, 1},
        {"reversed front keeps its start", {{10, 0}, {0, 0}}, 4, 1, 4, 1, {6, 0}, 1},
        {"empty division on a long front", {{0, 0}, {10, 0}}, 0, 1.5f, 1, 0, {1.5f, 0}, 0},
        {"empty division on a point-like front", {{3, 4}, {3.001f, 4}}, 0, 1, 1, 0, {3, 4}, 0},
    };
    // A length a hair short of a whole number of separations still counts: 2.997 gives 3 columns
    // and 4 rows of 10 soldiers, while 2.996 gives 2 columns and 5 rows.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Formation f(c.front, c.size, c.separation);
        EXPECT_EQ(f.GetSize(), c.size);
        EXPECT_EQ(f.GetCols(), c.cols);
        EXPECT_EQ(f.GetRows(), c.rows);
        EXPECT_EQ(f.GetSegment().a, c.front.a);
        EXPECT_VEC_NEAR(f.GetSegment().b, c.b);
        // Width follows the fitted columns, while max width is what the whole division would need
        // in one rank.
        EXPECT_NEAR(f.GetWidth(), float(c.cols) * c.separation, EPS);
        EXPECT_NEAR(f.GetMaxWidth(), float(c.size) * c.separation, EPS);
        EXPECT_NEAR(f.GetDepth(), c.depth, EPS);
        EXPECT_EQ(f.GetSlotPositions().size(), size_t(c.size));
    }
}

// The one-rank case sets the width to exactly size × separation, not to the given length.
TEST(Formation, OneRankFrontIsExact) {
    const Formation f({{0, 0}, {7.998f, 0}}, 8, 1);
    EXPECT_EQ(f.GetSegment().b, glm::vec2(8, 0));
}

struct FormationSlotCase {
    const char* name;
    Formation formation;
    std::vector<glm::vec2> slots;
};

// Takes the formation by value and forces its column count, so a case table can hold a formation
// wider than its front fits.
Formation WithCols(Formation f, i32 cols) {
    f.SetCols(cols);
    return f;
}

TEST(Formation, LaysSlotsOutRowByRowFromTheFront) {
    std::vector<glm::vec2> twenty;
    for (int k = 0; k < 20; ++k) twenty.push_back({0.5f + float(k % 10), 0.5f + float(k / 10)});
    // Each slot sits half a separation into its cell. A short last row is centred, so 7 soldiers
    // in 3 columns put the straggler at 1.5, and 8 put the two at 1 and 2. Ranks go to the side of
    // the front direction turned a quarter turn counterclockwise: +x ranks towards +y, +y towards
    // -x, and -x towards -y.
    const FormationSlotCase cases[] = {
        {"one rank", Formation({{0, 0}, {10, 0}}, 8, 1),
         {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {3.5f, 0.5f}, {4.5f, 0.5f}, {5.5f, 0.5f}, {6.5f, 0.5f}, {7.5f, 0.5f}}},
        {"two full rows", Formation({{0, 0}, {10, 0}}, 20, 1), twenty},
        {"single straggler centred", Formation({{0, 0}, {3, 0}}, 7, 1),
         {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}, {1.5f, 2.5f}}},
        {"two stragglers centred", Formation({{0, 0}, {3, 0}}, 8, 1),
         {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}, {1, 2.5f}, {2, 2.5f}}},
        {"wider separation", Formation({{0, 0}, {6, 0}}, 5, 2), {{1, 1}, {3, 1}, {5, 1}, {2, 3}, {4, 3}}},
        {"fewer soldiers than columns", WithCols(Formation({{0, 0}, {2, 0}}, 2, 1), 4), {{1.5f, 0.5f}, {2.5f, 0.5f}}},
        {"reversed front ranks on the other side", Formation({{10, 0}, {0, 0}}, 4, 1),
         {{9.5f, -0.5f}, {8.5f, -0.5f}, {7.5f, -0.5f}, {6.5f, -0.5f}}},
        {"front along +y ranks towards -x", Formation({{0, 0}, {0, 2}}, 4, 1),
         {{-0.5f, 0.5f}, {-0.5f, 1.5f}, {-1.5f, 0.5f}, {-1.5f, 1.5f}}},
    };
    // With 4 forced columns and 2 soldiers, the one row is centred as well: shifted by (4 − 2) / 2
    // = 1, it gives 1.5 and 2.5.
    for (const FormationSlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<glm::vec2> slots = c.formation.GetSlotPositions();
        ASSERT_EQ(slots.size(), c.slots.size());
        for (size_t k = 0; k < slots.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "slot " << k);
            EXPECT_VEC_NEAR(slots[k], c.slots[k]);
        }
    }
}

TEST(Formation, ContainsOnlyPointsStrictlyInsideItsRectangle) {
    // Front (0,0)-(4,0), 4 columns, 2 rows: the rectangle spans x in (0, 4), y in [0, 2).
    const Formation f({{0, 0}, {4, 0}}, 8, 1);
    // Asserted rather than expected, because every case below assumes this rectangle; with another
    // fit, they would test the wrong bounds.
    ASSERT_EQ(f.GetCols(), 4);
    ASSERT_NEAR(f.GetDepth(), 2.0f, EPS);
    struct Case {
        const char* name;
        glm::vec2 p;
        bool inside;
    } cases[] = {
        {"on the front line between the ends", {2, 0}, true},
        {"just behind the front near b", {3.99f, 0.01f}, true},
        {"just inside the back", {2, 1.99f}, true},
        {"near the side at a", {0.01f, 1.5f}, true},
        {"level with a", {0, 1}, false},
        {"level with b", {4, 1}, false},
        {"beyond a", {-1, 1}, false},
        {"beyond b", {5, 0.5f}, false},
        {"in front of the line", {2, -0.01f}, false},
        {"on the back line", {2, 2}, false},
        {"behind the back", {2, 3}, false},
        {"the front's start itself", {0, 0}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(f.Contains(c.p), c.inside) << c.name;
}

// Every slot must count as in formation, or a division standing perfectly still reports stragglers.
TEST(Formation, ContainsEverySlot) {
    // Fronts in every direction, with odd separations, a forced column count, a front shorter than
    // one separation and a lone soldier. Slots half a separation from each side must fall inside
    // every one of them.
    const Formation formations[] = {
        Formation({{0, 0}, {10, 0}}, 8, 1),
        Formation({{0, 0}, {10, 0}}, 20, 1),
        Formation({{0, 0}, {3, 0}}, 7, 1),
        Formation({{0, 0}, {0.9f, 0}}, 5, 1),
        WithCols(Formation({{0, 0}, {2, 0}}, 2, 1), 4),
        Formation({{3, -7}, {-2, 5}}, 37, 0.8f),
        Formation({{100, 200}, {160, 120}}, 150, 1.25f),
        Formation({{500, 500}, {500, 400}}, 33, 2.5f),
        Formation({{990, 10}, {900, 90}}, 240, 0.7f),
        Formation({{-5, -5}, {-50, -5}}, 1, 1),
    };
    for (Formation f : formations) {
        // Each formation is a copy, so it can be moved. The second pass repeats the check after
        // MoveTo to a far point, where the moved slots must count as inside too.
        for (int moved = 0; moved < 2; ++moved) {
            const auto slots = f.GetSlotPositions();
            for (size_t k = 0; k < slots.size(); ++k)
                EXPECT_TRUE(f.Contains(slots[k])) << "slot " << k << " of size " << f.GetSize() << " cols " << f.GetCols()
                                                  << " front from (" << f.GetSegment().a.x << ", " << f.GetSegment().a.y << ")";
            f.MoveTo({432.1f, 765.4f});
        }
    }
}

TEST(Formation, ShapeFollowsTheFrontAndDepth) {
    const Formation f({{1, 1}, {5, 1}}, 8, 1);  // 4 columns, 2 rows
    const auto corners = f.GetCorners();
    // Corners run a, b, then b and a set back by the depth of 2 rows. The centre is the middle of
    // that rectangle, (3, 2).
    const glm::vec2 expected_corners[] = {{1, 1}, {5, 1}, {5, 3}, {1, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_VEC_NEAR(corners[i], expected_corners[i]);
    const auto edges = f.GetEdges();
    // Edges are the front, the side at b, the back and the side at a. The back edge runs from the
    // a corner to the b corner like the front, not around the rectangle.
    const Segment expected_edges[] = {{{1, 1}, {5, 1}}, {{5, 1}, {5, 3}}, {{1, 3}, {5, 3}}, {{1, 1}, {1, 3}}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "edge " << i);
        EXPECT_VEC_NEAR(edges[i].a, expected_edges[i].a);
        EXPECT_VEC_NEAR(edges[i].b, expected_edges[i].b);
    }
    EXPECT_VEC_NEAR(f.GetCenter(), glm::vec2(3, 2));
}

TEST(Formation, SettersRebuildTheFrontFromItsStart) {
    {
        SCOPED_TRACE("shrinking below the column count narrows the front");
        Formation f({{2, 2}, {2, 12}}, 20, 1);  // 10 columns along +y
        // Cutting 20 soldiers to 7 cuts the 10 columns to 7 as well, so the end moves to 7 units
        // along +y from the unchanged start.
        f.SetSize(7);
        EXPECT_EQ(f.GetCols(), 7);
        EXPECT_EQ(f.GetRows(), 1);
        EXPECT_EQ(f.GetSegment().a, glm::vec2(2, 2));
        EXPECT_VEC_NEAR(f.GetSegment().b, glm::vec2(2, 9));
    }
    {
        SCOPED_TRACE("growing keeps the columns");
        Formation f({{0, 0}, {10, 0}}, 20, 1);
        // 35 soldiers in the kept 10 columns need 4 rows, the last holding 5.
        f.SetSize(35);
        EXPECT_EQ(f.GetCols(), 10);
        EXPECT_EQ(f.GetRows(), 4);
        EXPECT_VEC_NEAR(f.GetSegment().b, glm::vec2(10, 0));
    }
    {
        SCOPED_TRACE("size zero empties the formation");
        Formation f({{0, 0}, {10, 0}}, 20, 1);
        // An empty formation keeps one column but has no rows or depth, so Contains rejects even
        // points on or just behind its front.
        f.SetSize(0);
        EXPECT_EQ(f.GetSize(), 0);
        EXPECT_EQ(f.GetCols(), 1);
        EXPECT_EQ(f.GetRows(), 0);
        EXPECT_EQ(f.GetDepth(), 0.0f);
        EXPECT_TRUE(f.GetSlotPositions().empty());
        for (glm::vec2 p : {glm::vec2(0.5f, 0), glm::vec2(0.5f, 0.5f), glm::vec2(0.5f, 0.2f)}) EXPECT_FALSE(f.Contains(p));
    }
    {
        SCOPED_TRACE("negative size is none");
        Formation f({{0, 0}, {10, 0}}, 20, 1);
        f.SetSize(-4);
        EXPECT_EQ(f.GetSize(), 0);
    }
    {
        SCOPED_TRACE("columns are at least one");
        Formation f({{0, 0}, {10, 0}}, 20, 1);
        // 0 is raised to 1, putting the end one separation from the start; 5 columns then hold the
        // 20 soldiers in 4 rows.
        f.SetCols(0);
        EXPECT_EQ(f.GetCols(), 1);
        EXPECT_VEC_NEAR(f.GetSegment().b, glm::vec2(1, 0));
        f.SetCols(5);
        EXPECT_EQ(f.GetRows(), 4);
        EXPECT_VEC_NEAR(f.GetSegment().b, glm::vec2(5, 0));
    }
    {
        SCOPED_TRACE("separation scales the front");
        Formation f({{0, 0}, {0, -4}}, 8, 1);  // 4 columns along -y
        // The 4 columns stay, so the front stretches to 4 × 2.5 = 10 along -y, and the 2 rows
        // deepen to 5.
        f.SetSeparation(2.5f);
        EXPECT_FLOAT_EQ(f.GetSeparation(), 2.5f);
        EXPECT_VEC_NEAR(f.GetSegment().b, glm::vec2(0, -10));
        EXPECT_NEAR(f.GetDepth(), 5.0f, EPS);
    }
}

TEST(Formation, MoveToShiftsTheWholeFront) {
    // A length of 5 at separation 1 fits 5 columns for 12 soldiers. Columns and length are read
    // back here and then compared after the move, which places the front's midpoint on the given
    // point.
    Formation f({{0, 0}, {3, 4}}, 12, 1);
    const i32 cols = f.GetCols();
    const float length = f.GetSegment().Length();
    f.MoveTo({100, -50});
    EXPECT_VEC_NEAR(f.GetSegment().Midpoint(), glm::vec2(100, -50));
    EXPECT_NEAR(f.GetSegment().Length(), length, EPS);
    EXPECT_VEC_NEAR(f.GetSegment().Direction(), glm::vec2(0.6f, 0.8f));
    EXPECT_EQ(f.GetCols(), cols);
    EXPECT_EQ(f.GetSize(), 12);
    EXPECT_FLOAT_EQ(f.GetSeparation(), 1.0f);
}

// Broken input must leave a usable formation: NaN fronts reach the slot costs and the column count.
TEST(Formation, DegenerateInputKeepsAFiniteFront) {
    struct Case {
        const char* name;
        Formation formation;
        i32 size, cols;
        float separation;
        Segment front;
    };
    // Built empty on a front 0.001 long facing +y, then grown. The one column still faces +y, not
    // the +x used for a zero-length front.
    Formation collapsed({{0, 0}, {0, 0.001f}}, 0, 1);  // zero wide, but facing +y
    collapsed.SetSize(5);
    Formation refit({{0, 0}, {0, 4}}, 4, 1);
    // A refit to a point keeps the old +y facing and a single column, giving (7, 7) to (7, 8).
    refit.FitToSegment({{7, 7}, {7, 7}});
    Formation refit_nan_start({{1, 1}, {1, 5}}, 4, 1);
    // The NaN start is not taken: the old start (1, 1) stays, with one column facing +y.
    refit_nan_start.FitToSegment({{NaN, NaN}, {2, 2}});
    Formation moved({{0, 0}, {2, 0}}, 2, 1);
    moved.MoveTo({NaN, 3});
    Formation bad_separation({{0, 0}, {4, 0}}, 4, 1);
    bad_separation.SetSeparation(NaN);
    // Zero, negative, NaN and infinite separations all fall back to this. The 4 soldiers then make
    // 4 columns, ending the front at 4 × MIN_SEPARATION.
    const float min = Formation::MIN_SEPARATION;

    // An infinite front falls back to one column facing +x, while a 1e18 front is finite and is
    // still cut to its 5 soldiers.
    const Case cases[] = {
        {"negative size", Formation({{0, 0}, {10, 0}}, -3, 1), 0, 1, 1, {{0, 0}, {1, 0}}},
        {"zero separation", Formation({{0, 0}, {10, 0}}, 4, 0), 4, 4, min, {{0, 0}, {4 * min, 0}}},
        {"negative separation", Formation({{0, 0}, {10, 0}}, 4, -2), 4, 4, min, {{0, 0}, {4 * min, 0}}},
        {"NaN separation", Formation({{0, 0}, {10, 0}}, 4, NaN), 4, 4, min, {{0, 0}, {4 * min, 0}}},
        {"infinite separation", Formation({{0, 0}, {10, 0}}, 4, INF), 4, 4, min, {{0, 0}, {4 * min, 0}}},
        {"NaN separation set later", bad_separation, 4, 4, min, {{0, 0}, {4 * min, 0}}},
        {"zero-length front faces +x", Formation({{5, 5}, {5, 5}}, 3, 1), 3, 1, 1, {{5, 5}, {6, 5}}},
        {"front of infinite length", Formation({{0, 0}, {INF, 0}}, 3, 1), 3, 1, 1, {{0, 0}, {1, 0}}},
        {"NaN front", Formation({{NaN, 0}, {1, NaN}}, 3, 1), 3, 1, 1, {{0, 0}, {1, 0}}},
        {"front too long for an int count of columns", Formation({{0, 0}, {1e18f, 0}}, 5, 1), 5, 5, 1, {{0, 0}, {5, 0}}},
        {"collapsed front remembers its facing", collapsed, 5, 1, 1, {{0, 0}, {0, 1}}},
        {"refit to a point keeps the facing", refit, 4, 1, 1, {{7, 7}, {7, 8}}},
        {"refit with a NaN start keeps the start", refit_nan_start, 4, 1, 1, {{1, 1}, {1, 2}}},
        {"move to NaN is ignored", moved, 2, 2, 1, {{0, 0}, {2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Formation& f = c.formation;
        EXPECT_EQ(f.GetSize(), c.size);
        EXPECT_EQ(f.GetCols(), c.cols);
        EXPECT_FLOAT_EQ(f.GetSeparation(), c.separation);
        EXPECT_VEC_NEAR(f.GetSegment().a, c.front.a);
        EXPECT_VEC_NEAR(f.GetSegment().b, c.front.b);
        for (glm::vec2 s : f.GetSlotPositions()) EXPECT_TRUE(IsFinite(s));
        for (glm::vec2 corner : f.GetCorners()) EXPECT_TRUE(IsFinite(corner));
        EXPECT_TRUE(IsFinite(f.GetCenter()));
    }
}

// The debug view's lines, captured through the GUI's own text log; no window or GL context needed.
TEST(Formation, DebugViewShowsItsFields) {
    CreateHeadlessGuiContext(ImVec2(800, 600), false);
    ImGuiContext* context = ImGui::GetCurrentContext();
    // A frame and an open window are needed before logging, so that DrawImGui's text goes into the
    // log buffer.
    ImGui::NewFrame();
    ImGui::Begin("Formation test");
    ImGui::LogToBuffer();
    Formation({{1, 2}, {11, 2}}, 20, 1).DrawImGui();
    // Copied out before LogFinish ends the capture. The context is destroyed afterwards, so later
    // tests do not inherit it.
    const std::string text = context->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext(context);

    // Floats print with two decimals and labels are padded to one width. Width is 10 columns times
    // separation 1.
    EXPECT_EQ(text,
              "Formation\n"
              "Segment   : {1.00, 2.00}, {11.00, 2.00}\n\n"
              "Width     : 10.00\n"
              "Size      : 20\n"
              "Cols      : 10\n"
              "Separation: 1.00");
}

}  // namespace
