/*
 * Tests FieldMap in two parts. Without a GL context, it checks how a view rectangle maps to the
 * tile rectangle to draw, and the KdTree the map builds over its obstacles, whose ids are the
 * obstacles' indices, for empty, full and moved maps. With a context, a fixture builds a
 * checkerboard map from solid-colour sheets and reads back pixels and instance records after Draw.
 * These tests cover layering, reuse of the instance buffer while the tile rectangle stays, views
 * off the map, texture slots shared by one sheet, maps without content and the forest tilesets.
 */
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapGround.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Engine/Camera.h"
#include "Module/Module.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteRenderer.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Map/MapOverview.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

// Collects the ids a radius query reports, sorted so that results compare regardless of the order
// in which the tree visits nodes.
std::vector<u32> Found(const KdTree& tree, glm::vec2 c, float r)
{
    std::vector<u32> ids;
    tree.QueryRadius(c, r, [&](const KdTree::node& n) { ids.push_back(n.id); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

FieldMap MapWithObstacles(std::vector<MapObject> obstacles, i32 size = 4)
{
    // Origin (0, 0), every tile frame 0, no decoration tiles or objects, and null sheets for all
    // four sheet arguments.
    return FieldMap({0, 0}, size, size, std::vector<i32>(static_cast<size_t>(size * size), 0), {}, {},
                    std::move(obstacles), nullptr, nullptr, nullptr, nullptr);
}

TEST(FieldMap, VisibleTileRectCoversTheViewWithASpareTile)
{
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    // The upper bounds the cases expect when the view's far edge lies far beyond the map.
    constexpr i32 SAT = (1 << 30) + 1;
    struct Case {
        float x, y, w, h;
        TileRect expected;
    };
    // Each rect is {x0, x1, y0, y1}: the lower bound is the truncated view corner minus one and
    // the upper is the truncated far edge plus one, both floored at 0. E.g. (10.5, 20.2, 30 x 20)
    // gives x0 = 10 − 1 = 9, x1 = trunc(40.5) + 1 = 41, y0 = 19 and y1 = trunc(40.2) + 1 = 41. A
    // NaN coordinate or extent gives 0 for each bound it feeds.
    const Case cases[] = {
        {10.5f, 20.2f, 30.0f, 20.0f, {9, 41, 19, 41}},
        {0.0f, 0.0f, 8.0f, 8.0f, {0, 9, 0, 9}},
        {-0.5f, -0.9f, 10.0f, 10.0f, {0, 10, 0, 10}}, // trunc toward zero, then clamped at 0
        {-20.0f, -30.0f, 8.0f, 8.0f, {0, 0, 0, 0}},     // left of and above the map
        {-5.0f, 3.0f, 10.0f, 1.5f, {0, 6, 2, 5}},
        {990.7f, 995.0f, 40.0f, 40.0f, {989, 1031, 994, 1036}}, // past the far edges: not clamped here
        {0.0f, 0.0f, 1e12f, 3e9f, {0, SAT, 0, SAT}},  // zoomed out without limit: saturates, no overflow
        {-1e12f, -1e12f, 3e12f, 3e12f, {0, SAT, 0, SAT}},
        {NaN, 5.0f, 2.0f, NaN, {0, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        const TileRect r = FieldMap::GetVisibleTileRect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r, c.expected) << c.x << ", " << c.y << ", " << c.w << " x " << c.h << " gave {" << r.x0 << ", "
                                 << r.x1 << ", " << r.y0 << ", " << r.y1 << "}";
    }
}

TEST(FieldMap, ObstacleTreeIndexesTheObstacles)
{
    // Four obstacles give capacity 7, the smallest full tree that holds them. Around (1, 1) with
    // radius 1, the obstacles at (1, 1) and (1.5, 1.2), indices 0 and 2, lie inside, while (3, 1)
    // is 2 away.
    const FieldMap map = MapWithObstacles({{{1, 1}, 7}, {{3, 1}, 0}, {{1.5f, 1.2f}, 2}, {{0, 3.5f}, 1}});
    EXPECT_EQ(map.GetObstacleTree().GetCapacity(), 7u);
    EXPECT_EQ(Found(map.GetObstacleTree(), {1, 1}, 1.0f), (std::vector<u32>{0, 2}));
    EXPECT_EQ(Found(map.GetObstacleTree(), {0, 3}, 1.0f), (std::vector<u32>{3}));
    EXPECT_EQ(Found(map.GetObstacleTree(), {2, 2}, 100.0f), (std::vector<u32>{0, 1, 2, 3}));
    EXPECT_EQ(map.GetObstacles()[1].position, glm::vec2(3, 1));
    EXPECT_TRUE(map.GetObstacleTree().m_points.empty());
}

TEST(FieldMap, MapWithoutObstaclesHasAnEmptyTree)
{
    const FieldMap map = MapWithObstacles({});
    // With no obstacles the capacity is 0, and a query of any radius finds nothing.
    EXPECT_EQ(map.GetObstacleTree().GetCapacity(), 0u);
    EXPECT_TRUE(Found(map.GetObstacleTree(), {2, 2}, 1e6f).empty());
}

// A map full to the limit: every obstacle is stored and found (an index of 0xFFFFF would read as an
// empty node and hide its whole subtree).
TEST(FieldMap, EveryObstacleUpToTheIdLimitIsFound)
{
    std::vector<MapObject> obstacles(FieldMap::MAX_OBSTACLES);
    // Obstacles lie on a grid 2 units apart in rows of 1024, so a radius of 0.5 around any one of
    // them finds only that one.
    for (size_t i = 0; i < obstacles.size(); ++i)
        obstacles[i].position = glm::vec2(static_cast<float>(i % 1024) * 2.0f, static_cast<float>(i / 1024) * 2.0f);
    const glm::vec2 last = obstacles.back().position;
    const FieldMap map = MapWithObstacles(std::move(obstacles));
    // The smallest full tree for MAX_OBSTACLES points has 2^20 − 1 = 1048575 nodes.
    EXPECT_EQ(map.GetObstacleTree().GetCapacity(), 1048575u);
    // The last obstacle's index is MAX_OBSTACLES − 1, which this query shows to be 0xFFFFD, so no
    // stored id reaches the index that reads as empty.
    EXPECT_EQ(Found(map.GetObstacleTree(), last, 0.5f), (std::vector<u32>{0xFFFFDu}));
    EXPECT_EQ(Found(map.GetObstacleTree(), {0, 0}, 0.5f), (std::vector<u32>{0}));
    u64 stored = 0;
    // A walk that always descends stops only at empty nodes, so counting visits counts every
    // reachable point; a hidden subtree would make the count fall short.
    map.GetObstacleTree().Walk([&](const KdTree::node&, u64) {
        ++stored;
        return KdTree::Descend{true, true};
    });
    EXPECT_EQ(stored, FieldMap::MAX_OBSTACLES);
}

TEST(FieldMap, MoveAssignmentReplacesThePlaceholder)
{
    // A default map is a 1000 × 1000 placeholder with no tiles, and its obstacle tree already has
    // capacity 1048575.
    FieldMap map;
    EXPECT_EQ(map.GetSize().width, 1000);
    EXPECT_EQ(map.GetSize().height, 1000);
    EXPECT_EQ(map.GetObstacleTree().GetCapacity(), 1048575u);
    EXPECT_FALSE(map.HasTiles());

    FieldMap built = MapWithObstacles({{{1, 1}, 0}, {{2, 3}, 1}}, 6);
    // Move assignment takes over the built map's size, its two obstacles and their tree of
    // capacity 3.
    map = std::move(built);
    EXPECT_EQ(map.GetSize().width, 6);
    EXPECT_TRUE(map.HasTiles());
    EXPECT_EQ(map.GetObstacles().size(), 2u);
    EXPECT_EQ(map.GetObstacleTree().GetCapacity(), 3u);
    EXPECT_EQ(Found(map.GetObstacleTree(), {2, 3}, 0.1f), (std::vector<u32>{1}));
    // The moved-from map answers no queries instead of reading a released node array.
    EXPECT_TRUE(Found(built.GetObstacleTree(), {2, 3}, 10.0f).empty());
}

// --- Drawing ----------------------------------------------------------------------------------------

class FieldMapDrawTest : public GLContextTest {
protected:
    // A 10 × 10 map in a checkerboard of red (frame 0) and blue (frame 1) tiles, seen through a camera at
    // the origin with 8 world units across the 256-pixel window: tile (x, y) covers pixels
    // [32x, 32x + 32) × [32y, 32y + 32).
    FieldMap Checkerboard(std::vector<MapObject> decoration_tiles, std::vector<MapObject> decoration_objects,
                          std::vector<MapObject> obstacles, std::shared_ptr<SpriteSheet> decorations = nullptr)
    {
        // A 16 × 8 sheet cut into two frames side by side, with the left half red and the right
        // half blue.
        std::vector<u32> pixels(16 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y * 16 + x)] = x < 8 ? RED : BLUE;
        std::vector<i32> tiles;
        // Frame (x + y) % 2 alternates the tiles, so tile (0, 0) is red and tile (1, 0) is blue.
        for (i32 y = 0; y < 10; ++y)
            for (i32 x = 0; x < 10; ++x) tiles.push_back((x + y) % 2);
        // Decoration tiles default to solid yellow; the remaining sheets are white for decoration
        // objects and green for obstacles.
        if (!decorations) decorations = rtest::MakeSolidSheet(YELLOW);
        return FieldMap({0, 0}, 10, 10, std::move(tiles), std::move(decoration_tiles), std::move(decoration_objects),
                        std::move(obstacles), rtest::MakeSheet(16, 8, 2, 1, pixels), std::shared_ptr(decorations),
                        rtest::MakeSolidSheet(WHITE), rtest::MakeSolidSheet(GREEN, 4, 8));
    }

    Camera View(glm::vec2 at, float units = 8.0f)
    {
        Camera camera({at.x, at.y, 0.0f}, 256.0f, 256.0f);
        camera.SetViewSize({units, units});
        return camera;
    }

    std::vector<SpriteInstance> Records(const FieldMap& map)
    {
        // Reads back from the batch's GL instance buffer as many SpriteInstance records as the
        // batch counts.
        return rtest::ReadBuffer<SpriteInstance>(map.GetBatch()->GetInstanceBufferID(), map.GetBatch()->GetCount());
    }

    Module m_module;
    SpriteRenderer m_renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
};

TEST_F(FieldMapDrawTest, TilesLieBehindDecorationsAndObstaclesStandInFront)
{
    FieldMap map = Checkerboard({{{1.5f, 1.5f}, 0}, {{4.5f, 4.8f}, 0}}, {{{6.5f, 1.5f}, 0}}, {{{4.5f, 4.5f}, 0}});
    map.Draw(m_module, View({0, 0}), m_renderer);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct Probe {
        int x, y;
        u32 colour;
        const char* what;
    };
    // Pixel (x, y) lies in tile (x / 32, y / 32). For example, (144, 110) falls in tile (4, 3),
    // above the obstacle standing at (4.5, 4.5), while (144, 167) and (144, 180) both fall in tile
    // (4, 5), first on the decoration tile at (4.5, 4.8) and then on bare blue.
    const Probe probes[] = {
        {16, 16, RED, "tile (0, 0), frame 0"},
        {48, 16, BLUE, "tile (1, 0), frame 1"},
        {80, 112, BLUE, "tile (2, 3), frame 1"},
        {48, 48, YELLOW, "decoration tile over tile (1, 1)"},
        {208, 48, WHITE, "decoration object over tile (6, 1)"},
        {144, 110, GREEN, "obstacle over tile (4, 3)"},
        {144, 150, GREEN, "obstacle in front of the decoration tile"},
        {144, 167, YELLOW, "decoration tile below the obstacle's foot"},
        {144, 180, BLUE, "tile (4, 5) below both"},
        {120, 110, RED, "tile (3, 3) beside the obstacle"},
    };
    for (const Probe& p : probes) EXPECT_TRUE(rtest::ColorNear(ReadPixel(p.x, p.y), p.colour)) << p.what;
}

TEST_F(FieldMapDrawTest, PanningWithinATileKeepsTheInstanceBuffer)
{
    FieldMap map = Checkerboard({}, {}, {{{4.5f, 4.5f}, 0}});
    map.Draw(m_module, View({0, 0}), m_renderer);
    const u32 count = map.GetBatch()->GetCount();
    // The camera at the origin with 8 units across gives tiles {0, 9, 0, 9}: 9 × 9 tile records
    // plus one for the obstacle.
    EXPECT_EQ(count, 9u * 9u + 1u);
    EXPECT_EQ(map.GetVisibleRect(), (TileRect{0, 9, 0, 9}));

    // Scribble over the records: a rebuild would overwrite them.
    const std::vector<SpriteInstance> zeros(count, SpriteInstance{});
    glBindBuffer(GL_ARRAY_BUFFER, map.GetBatch()->GetInstanceBufferID());
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(SpriteInstance)), zeros.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // (0.3, 0.6) still yields {0, 9, 0, 9}, since trunc(8.3) + 1 = trunc(8.6) + 1 = 9, so Draw
    // leaves the buffer alone and the zeros survive.
    map.Draw(m_module, View({0.3f, 0.6f}), m_renderer); // same tile rectangle
    EXPECT_EQ(Records(map)[0].position, glm::vec3(0.0f));
    EXPECT_EQ(map.GetBatch()->GetCount(), count);

    // (1.2, 0.6) gives x1 = trunc(9.2) + 1 = 10, one more column, so the records are rewritten
    // with tiles first and the obstacle last.
    map.Draw(m_module, View({1.2f, 0.6f}), m_renderer); // one more column comes into view
    EXPECT_EQ(map.GetVisibleRect(), (TileRect{0, 10, 0, 9}));
    EXPECT_EQ(map.GetBatch()->GetCount(), 10u * 9u + 1u);
    const std::vector<SpriteInstance> records = Records(map);
    EXPECT_EQ(records[0].position, glm::vec3(0.0f, 0.0f, -9900.0f));
    EXPECT_EQ(records.back().position, glm::vec3(4.5f, 4.5f, 4.5f));
}

TEST_F(FieldMapDrawTest, ViewsOffTheMapWriteOnlyWhatExists)
{
    FieldMap map = Checkerboard({{{1.5f, 1.5f}, 0}}, {}, {{{4.5f, 4.5f}, 0}, {{8.5f, 2.5f}, 0}});
    // Left of and above the map: the rectangle is {0, 0, 0, 0}; only the object near the corner may
    // reach into the view.
    map.Draw(m_module, View({-30, -30}), m_renderer);
    EXPECT_EQ(map.GetBatch()->GetCount(), 1u);
    // Reaching past the far edges: only tiles on the map, and the obstacle at (4.5, 4.5).
    map.Draw(m_module, View({6.5f, 7.5f}), m_renderer);
    // From (6.5, 7.5): x0 = 6 − 1 = 5, x1 = trunc(14.5) + 1 = 15, y0 = 6 and y1 = 16. On the 10 ×
    // 10 map that leaves columns 5–9 and rows 6–9, which is 5 × 4 tiles, plus the obstacle at
    // (4.5, 4.5).
    EXPECT_EQ(map.GetVisibleRect(), (TileRect{5, 15, 6, 16}));
    EXPECT_EQ(map.GetBatch()->GetCount(), 5u * 4u + 1u);
    // Zoomed out without limit: the whole map as one chunk of its overview; the tile batch stays.
    map.Draw(m_module, View({-1e9f, -1e9f}, 3e9f), m_renderer);
    ASSERT_NE(map.GetOverview(), nullptr);
    EXPECT_EQ(map.GetOverview()->GetDrawnChunks(), (ChunkRange{0, 1, 0, 1}));
    EXPECT_EQ(map.GetBatch()->GetCount(), 5u * 4u + 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FieldMapDrawTest, SheetsSharingATextureShareASlot)
{
    const auto shared = rtest::MakeSolidSheet(YELLOW);
    std::vector<i32> tiles(4, 0);
    // Four sheets but three textures, because the decoration-tile and decoration-object arguments
    // are the same SpriteSheet.
    FieldMap map({0, 0}, 2, 2, std::move(tiles), {{{0.5f, 0.5f}, 0}}, {{{1.5f, 1.5f}, 0}}, {{{1.0f, 1.0f}, 0}},
                 rtest::MakeSolidSheet(RED), std::shared_ptr(shared), std::shared_ptr(shared), rtest::MakeSolidSheet(GREEN));
    map.Draw(m_module, View({0, 0}), m_renderer);
    const SpriteInstanceBatch& batch = *map.GetBatch();
    EXPECT_EQ(batch.GetTextureCount(), 3u);
    const std::vector<SpriteInstance> records = Records(map);
    ASSERT_EQ(records.size(), 4u + 3u);
    // Records run tiles, decoration tiles, obstacles, then decoration objects; the shared sheet's
    // texture is slot 2 and is found at GetTextures()[1].
    EXPECT_EQ(records[0].texture_slot, 1u);        // tiles
    EXPECT_EQ(records[4].texture_slot, 2u);        // decoration tile
    EXPECT_EQ(records[5].texture_slot, 3u);        // obstacle
    EXPECT_EQ(records[6].texture_slot, 2u);        // decoration object: same texture as the decoration tiles
    EXPECT_EQ(batch.GetTextures()[1], shared->GetID());
}

TEST_F(FieldMapDrawTest, MapsWithoutObstaclesOrContentDraw)
{
    FieldMap bare = Checkerboard({}, {}, {});
    bare.Draw(m_module, View({0, 0}), m_renderer);
    EXPECT_EQ(bare.GetBatch()->GetCount(), 81u);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(16, 16), RED));

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FieldMap placeholder;
    placeholder.Draw(m_module, View({0, 0}), m_renderer);
    // The placeholder has no tiles, so it writes no records and the cleared frame stays black.
    EXPECT_EQ(placeholder.GetBatch()->GetCount(), 0u);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(16, 16), BLACK));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A drawn map moved over another takes its batch along; the next draw reuses it.
    placeholder = std::move(bare);
    placeholder.Draw(m_module, View({0, 0}), m_renderer);
    EXPECT_EQ(placeholder.GetBatch()->GetCount(), 81u);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(16, 16), RED));
}

// The shipped forest tilesets, generated into a small map and drawn.
TEST_F(FieldMapDrawTest, ForestTilesetsDraw)
{
    MapProceduralBuilder builder;
    builder.SetSize(16, 16);
    builder.SetDecorationTileCnt(20);
    builder.SetDecorationObjectCnt(10);
    builder.SetObstacleCnt(8);
    builder.SetPerlin(7, 4, 0.04f);
    const std::string dir = "Modules/Vanilla/res/tilesets/";
    auto load = [&](const char* name) {
        auto sheet = SpriteSheet::Load(dir + name, 4, 2);
        EXPECT_NE(sheet, nullptr) << name;
        return sheet;
    };
    builder.SetTilesSheet(load("forest_tiles.png"));
    builder.SetTileDecorationsSheet(load("forest_tile_decorations.png"));
    builder.SetObjectDecorationsSheet(load("forest_object_decorations.png"));
    builder.SetObstaclesSheet(load("forest_obstacles.png"));
    FieldMap map = builder.Build();
    // Tile by tile, then from the ground chunks: grass everywhere, no background shows through.
    for (const float units : {8.0f, 16.0f}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        map.Draw(m_module, View({0, 0}, units), m_renderer);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<u32> pixels = ReadAll();
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), BLACK), 0) << units << " units across";
    }
    ASSERT_NE(map.GetBatch(), nullptr);
    // One texture for each of the four tilesets set on the builder.
    EXPECT_EQ(map.GetBatch()->GetTextureCount(), 4u);
    ASSERT_NE(map.GetGround(), nullptr);
    EXPECT_EQ(map.GetGround()->GetTexelsPerTile(), 16);
}

} // namespace
