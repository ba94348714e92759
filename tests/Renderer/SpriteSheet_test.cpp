/*
 * Tests SpriteSheet's grid arithmetic without loading an image. A table of sheet sizes, grids,
 * frame indices and insets goes through GetFrameUV, and each UV component is compared with the
 * expected rectangle. Further tests cover the integer cell accessors and a zero-sized sheet. They
 * also check that constructing a grid below 1 x 1 aborts, and that Load refuses such grids with a
 * logged error before any image decoding shows in the log.
 */
#include "Renderer/SpriteSheet.h"

#include <gtest/gtest.h>

#include "Engine/Log.h"

namespace {

struct FrameUVCase {
    const char* name;
    i32 width, height, columns, rows;
    // frame counts across a row and then down, and inset is in pixels taken off each side of the
    // cell.
    u32 frame, inset;
    FrameUV expected;
};

class FrameUVTest : public ::testing::TestWithParam<FrameUVCase> {};

TEST_P(FrameUVTest, CutsTheFrameOutOfTheGrid) {
    const FrameUVCase& c = GetParam();
    // The second argument is the GL id; passing 0 with an explicit size lets the UV maths run with
    // no file and no GL context.
    const SpriteSheet sheet("sheet.png", 0, c.width, c.height, c.columns, c.rows);
    const FrameUV uv = sheet.GetFrameUV(c.frame, c.inset);
    EXPECT_FLOAT_EQ(uv.u0, c.expected.u0);
    EXPECT_FLOAT_EQ(uv.v0, c.expected.v0);
    EXPECT_FLOAT_EQ(uv.u1, c.expected.u1);
    EXPECT_FLOAT_EQ(uv.v1, c.expected.v1);
}

// Worked case InsetShrinksEverySide: 64 x 32 in a 4 x 2 grid gives 16 x 16 cells, and frame 5 is
// column 5 % 4 = 1, row 5 / 4 = 1, covering pixels 16 to 32 both ways. An inset of 1 leaves 17 to
// 31, divided by 64 and 32 for u and v.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameUVTest,
    ::testing::Values(
        FrameUVCase{"FirstFrame", 64, 32, 4, 2, 0, 0, {0.0f, 0.0f, 0.25f, 0.5f}},
        FrameUVCase{"SecondRowSecondColumn", 64, 32, 4, 2, 5, 0, {0.25f, 0.5f, 0.5f, 1.0f}},
        FrameUVCase{"InsetShrinksEverySide", 64, 32, 4, 2, 5, 1, {17.0f / 64, 17.0f / 32, 31.0f / 64, 31.0f / 32}},
        FrameUVCase{"LastFrame", 64, 32, 4, 2, 7, 0, {0.75f, 0.5f, 1.0f, 1.0f}},
        // 66 / 4 truncates to 16-pixel cells, so the right-most 2 pixels belong to no frame.
        FrameUVCase{"CellsTruncateToWholePixels", 66, 32, 4, 2, 3, 0, {48.0f / 66, 0.0f, 64.0f / 66, 0.5f}},
        FrameUVCase{"SingleCellSheet", 10, 10, 1, 1, 0, 2, {0.2f, 0.2f, 0.8f, 0.8f}}),
    [](const auto& info) { return info.param.name; });

// 66 / 4 and 33 / 2 both truncate to 16. Frame 5 starts at column 1, row 1, so its origin is 16
// pixels divided by the full image size (66 and 33), not by a multiple of the cell.
TEST(SpriteSheet, GridAccessorsFollowTheIntegerCells) {
    const SpriteSheet sheet("a.png", 0, 66, 33, 4, 2);
    EXPECT_EQ(sheet.GetCellWidth(), 16);
    EXPECT_EQ(sheet.GetCellHeight(), 16);
    EXPECT_EQ(sheet.GetFrameCount(), 8u);
    const FrameOrigin origin = sheet.GetFrameOrigin(5);
    EXPECT_FLOAT_EQ(origin.u, 16.0f / 66);
    EXPECT_FLOAT_EQ(origin.v, 16.0f / 33);
}

// With width and height 0 there is nothing to divide into, and the frame collapses to u0 = u1 = 0.
TEST(SpriteSheet, AnUnloadedSheetHasNoAreaToCut) {
    const SpriteSheet sheet("none.png", 0, 0, 0, 4, 2);
    const FrameUV uv = sheet.GetFrameUV(3, 0);
    EXPECT_EQ(uv.u0, 0.0f);
    EXPECT_EQ(uv.u1, 0.0f);
}

TEST(SpriteSheetDeathTest, AGridBelowOneByOneIsABrokenInvariant) {
    // The constructor treats a zero column count as a broken invariant and dies with this message;
    // Load checks first so it can fail softly.
    EXPECT_DEATH(SpriteSheet("a.png", 0, 64, 32, 0, 2), "grid below 1 x 1");
}

struct BadGrid {
    i32 columns, rows;
};

class SpriteSheetBadGrid : public ::testing::TestWithParam<BadGrid> {};

// Rejected before the image is touched: no decode error shows, so no file is needed.
TEST_P(SpriteSheetBadGrid, LoadRefusesIt) {
    LogCapture log;
    EXPECT_EQ(SpriteSheet::Load("no/such/image.png", GetParam().columns, GetParam().rows), nullptr);
    EXPECT_TRUE(log.Contains("RENDER ERROR: SpriteSheet no/such/image.png: grid")) << log.Text();
    EXPECT_FALSE(log.Contains("IMG_Load")) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Grids, SpriteSheetBadGrid,
                         ::testing::Values(BadGrid{0, 2}, BadGrid{4, 0}, BadGrid{-1, 1}, BadGrid{0, 0}));

}  // namespace
