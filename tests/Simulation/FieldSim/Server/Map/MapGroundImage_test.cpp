#include "Simulation/FieldSim/Server/Map/MapGroundImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

u32 Rgba(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

// A 2 × 2 grid of 4 × 4 frames. In frame f, texel (x, y) has red 40f + 10 × (x + 4y) / 4 rounded down,
// so each 2 × 2 part of a frame holds two reds; green 100, blue 50 + f. Frame 3's left half is
// transparent in its top two rows, and one more texel of its top-right part is.
SheetImage GridSheet()
{
    SheetImage sheet{8, 8, 2, 2, std::vector<u32>(64)};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const u32 f = static_cast<u32>(x / 4 + (y / 4) * 2);
            const u32 fx = static_cast<u32>(x % 4);
            const u32 fy = static_cast<u32>(y % 4);
            const bool hidden = f == 3 && fy < 2 && (fx < 2 || (fx == 2 && fy == 0));
            sheet.pixels[static_cast<size_t>(x + y * 8)] =
                Rgba(40 * f + 10 * (fx + 4 * fy) / 4, 100, 50 + f, hidden ? 0 : 255);
        }
    return sheet;
}

TEST(MapGroundImage, EachTexelIsTheMeanOfTheDrawnPartOfItsFrameItStandsFor)
{
    const SheetImage sheet = GridSheet();
    struct Case {
        const char* name;
        i32 texels;
        i32 frame;
        std::vector<u32> expected;
    };
    const Case cases[] = {
        // Parts of 2 × 2 texels: reds (0, 2, 10, 12) / 4 → 6, (5, 7, 15, 17) / 4 → 11, ...
        {"two texels a side", 2, 0, {Rgba(6, 100, 50), Rgba(11, 100, 50), Rgba(26, 100, 50), Rgba(31, 100, 50)}},
        {"one texel a side", 1, 1, {Rgba(59, 100, 51)}},
        {"as many texels as the frame", 4, 2, {Rgba(80, 100, 52), Rgba(82, 100, 52), Rgba(85, 100, 52), Rgba(87, 100, 52),
                                               Rgba(90, 100, 52), Rgba(92, 100, 52), Rgba(95, 100, 52), Rgba(97, 100, 52),
                                               Rgba(100, 100, 52), Rgba(102, 100, 52), Rgba(105, 100, 52), Rgba(107, 100, 52),
                                               Rgba(110, 100, 52), Rgba(112, 100, 52), Rgba(115, 100, 52), Rgba(117, 100, 52)}},
        // Top-left part all hidden, top-right three of four drawn (reds 127, 135, 137 → 133).
        {"under half drawn is transparent", 2, 3, {0u, Rgba(133, 100, 53), Rgba(146, 100, 53), Rgba(151, 100, 53)}},
        {"a negative frame reads frame 0", 2, -2, {Rgba(6, 100, 50), Rgba(11, 100, 50), Rgba(26, 100, 50), Rgba(31, 100, 50)}},
        // Past the grid the cell lies below the image: every row reads the image's last, frame 2's bottom
        // row in column 0 (reds 110, 112, 115, 117).
        {"one past the last frame", 2, 4, {Rgba(111, 100, 52), Rgba(116, 100, 52), Rgba(111, 100, 52), Rgba(116, 100, 52)}},
        {"far past the grid, in column 1", 1, 9, {Rgba(154, 100, 53)}},
    };
    for (const Case& c : cases) {
        const FrameBlocks blocks(sheet, c.texels, c.texels);
        const u32* frame = blocks.Frame(c.frame);
        EXPECT_EQ(std::vector<u32>(frame, frame + c.texels * c.texels), c.expected) << c.name;
    }
    const FrameBlocks wide(sheet, 2, 1);
    EXPECT_EQ(std::vector<u32>(wide.Frame(0), wide.Frame(0) + 2), (std::vector<u32>{Rgba(16, 100, 50), Rgba(21, 100, 50)}))
        << "two columns of one row: halves of the frame";
    const FrameBlocks untextured(SheetImage{}, 2, 2);
    EXPECT_EQ(std::vector<u32>(untextured.Frame(5), untextured.Frame(5) + 4), std::vector<u32>(4, 0xFFFFFFFFu))
        << "no texture: drawn white";
}

// A field three chunks wide at two texels per tile: each tile's frame lands on its own texels, and the
// last chunk is transparent past the map's edges.
TEST(MapGroundImage, AChunkHoldsItsTilesFramesAndNothingPastTheMap)
{
    constexpr i32 T = 2;
    const i32 tiles = GroundChunkTiles(T);
    ASSERT_EQ(tiles, GROUND_CHUNK_TEXELS / T);
    const i32 width = 2 * tiles + 3;
    const i32 height = 5;
    std::vector<i32> variants(static_cast<size_t>(width * height));
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x) variants[static_cast<size_t>(x + y * width)] = (x + 2 * y) % 3;
    const FieldMap map({0, 0}, width, height, std::vector<i32>(variants), {}, {}, {}, nullptr, nullptr, nullptr, nullptr);
    const GroundSheets sheets(MapSheetImages{GridSheet(), {}, {}, {}}, T);
    const FrameBlocks& blocks = sheets.tiles;
    auto at = [](const std::vector<u32>& texels, i32 x, i32 y) { return texels[static_cast<size_t>(x + y * GROUND_CHUNK_TEXELS)]; };

    const std::vector<u32> first = GroundChunkTexels(map, GroundLayers(map), sheets, 0, 0);
    const std::vector<u32> last = GroundChunkTexels(map, GroundLayers(map), sheets, 2, 0);
    ASSERT_EQ(first.size(), static_cast<size_t>(GROUND_CHUNK_TEXELS * GROUND_CHUNK_TEXELS));
    for (const auto& [cx, chunk] : {std::pair{0, &first}, std::pair{2, &last}}) {
        for (i32 y = 0; y < height; ++y)
            for (i32 x = 0; x < (cx == 0 ? tiles : 3); ++x) {
                const u32* frame = blocks.Frame(variants[static_cast<size_t>(cx * tiles + x + y * width)]);
                for (i32 k = 0; k < T * T; ++k)
                    ASSERT_EQ(at(*chunk, x * T + k % T, y * T + k / T), frame[k]) << "chunk " << cx << " tile " << x << ", " << y;
            }
    }
    EXPECT_EQ(at(last, 3 * T, 0), 0u) << "past the right edge";
    EXPECT_EQ(at(last, 0, height * T), 0u) << "past the bottom edge";
    EXPECT_EQ(at(first, GROUND_CHUNK_TEXELS - 1, GROUND_CHUNK_TEXELS - 1), 0u);
}

// Objects laid over the tiles as their sprites cover one another, at two texels per tile: a tree whose
// foot stands lower covers a bush behind it and is covered by one in front; decoration tiles lie under
// both, the first of two in the list over the second.
TEST(MapGroundImage, ObjectsAreLaidInTheOrderTheirSpritesCoverOneAnother)
{
    const u32 ground = Rgba(10, 120, 10);
    const u32 flat_first = Rgba(200, 200, 0);
    const u32 flat_second = Rgba(150, 150, 0);
    const u32 bush = Rgba(0, 0, 220);
    const u32 tree = Rgba(90, 60, 20);
    auto solid = [](i32 w, i32 h, i32 columns, std::vector<u32> colours) {
        SheetImage sheet{w * columns, h, columns, 1, std::vector<u32>(static_cast<size_t>(w * columns * h))};
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w * columns; ++x) sheet.pixels[static_cast<size_t>(x + y * w * columns)] = colours[static_cast<size_t>(x / w)];
        return sheet;
    };
    const GroundSheets sheets(MapSheetImages{solid(4, 4, 1, {ground}), solid(4, 4, 2, {flat_first, flat_second}),
                                             solid(4, 4, 1, {bush}), solid(4, 8, 1, {tree})},
                              2);
    const FieldMap map({0, 0}, 4, 5, std::vector<i32>(20, 0),
                       {{{2.0f, 2.9f}, 0}, {{2.0f, 3.4f}, 1}},  // decoration tiles: rows 5-6, then 6-7
                       {{{2.0f, 1.8f}, 0}, {{2.0f, 2.5f}, 0}},  // bushes: rows 3-4 behind the tree, 4-5 before it
                       {{{2.0f, 2.0f}, 0}},                     // a tree: rows 1-4
                       nullptr, nullptr, nullptr, nullptr);
    const std::vector<u32> texels = GroundChunkTexels(map, GroundLayers(map), sheets, 0, 0);
    const std::vector<u32> expected{ground, tree, tree, tree, bush, bush, flat_first, flat_second, ground};
    for (i32 y = 0; y < static_cast<i32>(expected.size()); ++y) {
        EXPECT_EQ(texels[static_cast<size_t>(3 + y * GROUND_CHUNK_TEXELS)], expected[static_cast<size_t>(y)]) << "row " << y;
        EXPECT_EQ(texels[static_cast<size_t>(2 + y * GROUND_CHUNK_TEXELS)], ground) << "left of the objects, row " << y;
        EXPECT_EQ(texels[static_cast<size_t>(5 + y * GROUND_CHUNK_TEXELS)], ground) << "right of the objects, row " << y;
    }
}

}  // namespace
