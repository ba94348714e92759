#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include <cmath>
#include <vector>

namespace {

u32 Texel(u32 r, u32 g, u32 b, u32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

// A 4 × 2 sheet of 2 × 2 frames: frame f's texels are (10f + 0, 10f + 1, 10f + 2, 10f + 3) in red, in
// reading order, green 100, blue 7 × f; frame 5 has one texel at alpha 127 and one at 128.
SheetImage CountingSheet()
{
    SheetImage sheet{8, 4, 4, 2, std::vector<u32>(32)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const u32 f = static_cast<u32>(x / 2 + (y / 2) * 4);
            const u32 k = static_cast<u32>(x % 2 + (y % 2) * 2);
            const u32 alpha = f == 5 && k == 0 ? 127 : f == 5 && k == 1 ? 128 : 255;
            sheet.pixels[static_cast<size_t>(x + y * 8)] = Texel(10 * f + k, 100, 7 * f, alpha);
        }
    return sheet;
}

::testing::AssertionResult LooksLike(const FrameLook& look, glm::vec3 colour, float coverage)
{
    if (glm::all(glm::lessThan(glm::abs(look.colour - colour), glm::vec3(0.01f))) &&
        std::abs(look.coverage - coverage) < 1e-6f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour (" << look.colour.r << ", " << look.colour.g << ", " << look.colour.b
                                         << "), coverage " << look.coverage;
}

TEST(MapOverviewImage, AFrameLooksLikeTheMeanOfTheTexelsTheSpriteShows)
{
    const SheetImage sheet = CountingSheet();
    struct Case {
        const char* name;
        i32 frame;
        glm::vec3 colour;
        float coverage;
    };
    const Case cases[] = {
        {"first frame", 0, {1.5f, 100, 0}, 1.0f},
        {"second row", 6, {61.5f, 100, 42}, 1.0f},
        {"texels under one half of alpha are not drawn", 5, {52.0f, 100, 35}, 0.75f},
        {"a negative frame reads frame 0", -3, {1.5f, 100, 0}, 1.0f},
        // Past the grid the cell lies below the image: every texel is clamped to the last row, here the
        // lower texels of frame 4 (40 + 2, 40 + 3).
        {"one past the last frame", 8, {42.5f, 100, 28}, 1.0f},
        {"far past the grid, in column 3", 11, {72.5f, 100, 49}, 1.0f},
    };
    for (const Case& c : cases) EXPECT_TRUE(LooksLike(LookOfFrame(sheet, c.frame), c.colour, c.coverage)) << c.name;

    EXPECT_TRUE(LooksLike(LookOfFrame(SheetImage{}, 3), {255, 255, 255}, 1.0f)) << "no texture: drawn white";
    SheetImage clear{2, 2, 1, 1, std::vector<u32>(4, Texel(9, 9, 9, 0))};
    EXPECT_TRUE(LooksLike(LookOfFrame(clear, 0), {0, 0, 0}, 0.0f)) << "nothing drawn";
}

// 3 × 2 tiles of frames 0..5 in reading order, no objects unless given.
FieldMap TileGrid(std::vector<MapObject> decoration_tiles = {}, std::vector<MapObject> decoration_objects = {},
               std::vector<MapObject> obstacles = {})
{
    return FieldMap({0, 0}, 3, 2, {0, 1, 2, 3, 4, 5}, std::move(decoration_tiles), std::move(decoration_objects),
                    std::move(obstacles), nullptr, nullptr, nullptr, nullptr);
}

// A one-frame sheet of a single colour.
SheetImage Solid(u32 colour) { return SheetImage{1, 1, 1, 1, {colour}}; }

TEST(MapOverviewImage, EachTileGetsItsFramesLookInPlace)
{
    const OverviewImage image = BakeOverview(TileGrid(), MapSheetImages{CountingSheet(), {}, {}, {}});
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // Frame 5's mean (52, 100, 35) from its three drawn texels; rounded to whole bytes.
    const std::vector<u32> expected{Texel(2, 100, 0),  Texel(12, 100, 7),  Texel(22, 100, 14),
                                    Texel(32, 100, 21), Texel(42, 100, 28), Texel(52, 100, 35)};
    EXPECT_EQ(image.texels, expected);
    EXPECT_TRUE(BakeOverview(FieldMap(), MapSheetImages{}).texels.empty()) << "the placeholder has no field";
}

// Objects are laid over the tiles they cover, in the share of each tile their sprite covers.
TEST(MapOverviewImage, ObjectsCoverTheirShareOfEachTile)
{
    const u32 ground = Texel(0, 0, 0);
    const u32 red = Texel(200, 0, 0);
    const u32 blue = Texel(0, 0, 200);
    const u32 green = Texel(0, 200, 0);
    const u32 none = 0;
    struct Case {
        const char* name;
        FieldMap map;
        std::vector<u32> expected;
    };
    Case cases[] = {
        // A decoration tile is centred on its point: (1.5, 0.5) lies exactly on tile (1, 0); (1.0, 1.5)
        // covers half of tile (0, 1) and half of tile (1, 1).
        {"decoration tiles", TileGrid({{{1.5f, 0.5f}, 0}, {{1.0f, 1.5f}, 0}}),
         {ground, red, ground, Texel(100, 0, 0), Texel(100, 0, 0), ground}},
        // An obstacle is 1 × 2 with its foot 0.6 below its point: at (2.5, 1.6) it covers all of tile
        // (2, 1) and 0.8 of tile (2, 0).
        {"obstacle", TileGrid({}, {}, {{{2.5f, 1.6f}, 0}}), {ground, ground, Texel(0, 0, 160), ground, ground, blue}},
        // A standing object is seen in front of a flat decoration at the same place.
        {"object over decoration", TileGrid({{{0.5f, 0.5f}, 0}}, {{{0.5f, 0.5f}, 0}}), {green, ground, ground, ground, ground, ground}},
        // Of two obstacles the lower one stands in front, whatever their order in the list: the blue one
        // at y 1.5 over the yellow one at 1.45 (0.95 and 0.9 of tile (1, 0), all of tile (1, 1)).
        {"lower obstacle in front", TileGrid({}, {}, {{{1.5f, 1.5f}, 0}, {{1.5f, 1.45f}, 1}}),
         {ground, Texel(19, 19, 180), ground, ground, blue, ground}},
        // Past the map's edges nothing is laid: a decoration tile at (3, -0.2) covers 0.15 of tile (2, 0).
        {"beyond the edge", TileGrid({{{3.0f, -0.2f}, 0}}), {ground, ground, Texel(30, 0, 0), ground, ground, ground}},
    };
    SheetImage obstacles{2, 1, 2, 1, {blue, Texel(200, 200, 0)}};
    const MapSheetImages sheets{Solid(ground), Solid(red), Solid(green), obstacles};
    for (Case& c : cases) EXPECT_EQ(BakeOverview(c.map, sheets).texels, c.expected) << c.name;

    // Under half covered is not drawn, like the texels it stands for.
    SheetImage sparse{2, 1, 1, 1, {Texel(50, 50, 50), Texel(0, 0, 0, 0)}};
    SheetImage thin{4, 1, 1, 1, {Texel(50, 50, 50), Texel(0, 0, 0, 0), Texel(0, 0, 0, 0), Texel(0, 0, 0, 0)}};
    EXPECT_EQ(BakeOverview(TileGrid(), {sparse, {}, {}, {}}).texels, std::vector<u32>(6, Texel(50, 50, 50)));
    EXPECT_EQ(BakeOverview(TileGrid(), {thin, {}, {}, {}}).texels, std::vector<u32>(6, none));
}

TEST(MapOverviewImage, ChunksCoverTheMapAndTheView)
{
    const MapSize forest{1000, 1000};
    EXPECT_EQ(AllChunks(forest), (ChunkRange{0, 4, 0, 4}));
    EXPECT_EQ(AllChunks({256, 257}), (ChunkRange{0, 1, 0, 2}));
    struct Case {
        const char* name;
        TileRect rect;
        ChunkRange expected;
    };
    const Case cases[] = {
        {"inside one chunk", {10, 20, 30, 40}, {0, 1, 0, 1}},
        {"ending on a chunk's first tile", {200, 257, 0, 256}, {0, 2, 0, 1}},
        {"the whole map and more", {0, 5000, 0, 5000}, {0, 4, 0, 4}},
        {"the far corner", {990, 1100, 700, 1001}, {3, 4, 2, 4}},
        {"left of and above the map", {0, 0, 0, 0}, {}},
        {"beyond the right edge", {1000, 1200, 0, 10}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ChunksInView(forest, c.rect), c.expected) << c.name;
}

TEST(MapOverviewImage, ChunkTexelsAreTheirTilesAndTransparentBeyondTheMap)
{
    constexpr i32 C = OVERVIEW_CHUNK_TILES;
    OverviewImage image{C + 3, C + 2, {}};
    for (i32 y = 0; y < image.height; ++y)
        for (i32 x = 0; x < image.width; ++x) image.texels.push_back(Texel(static_cast<u32>(x % 256), static_cast<u32>(y % 256), 1));
    const std::vector<u32> first = ChunkTexels(image, 0, 0);
    EXPECT_EQ(first[0], Texel(0, 0, 1));
    EXPECT_EQ(first[5 + 7 * C], Texel(5, 7, 1));
    EXPECT_EQ(first[C - 1 + (C - 1) * C], Texel(255, 255, 1));

    const std::vector<u32> corner = ChunkTexels(image, 1, 1);
    EXPECT_EQ(corner[0], Texel(0, 0, 1)) << "tile (256, 256)";
    EXPECT_EQ(corner[2 + 1 * C], Texel(2, 1, 1)) << "tile (258, 257)";
    // Beyond the map: the nearest tile's colour, not drawn (coarser levels average it in).
    EXPECT_EQ(corner[3 + 1 * C], Texel(2, 1, 1, 0));
    EXPECT_EQ(corner[100 + 200 * C], Texel(2, 1, 1, 0));
    EXPECT_EQ(ChunkTexels(image, 2, 0), std::vector<u32>(static_cast<size_t>(C) * C, 0u)) << "a chunk off the map";
}

} // namespace
