#include "Simulation/FieldSim/Server/Map/MapInstances.h"

#include <gtest/gtest.h>

#include <vector>

#include "Renderer/InstanceBuffers.h"

namespace {

// 8 × 6 tiles whose variant is x + 10y, two decoration tiles, three obstacles, one decoration object.
FieldMap SmallMap()
{
    std::vector<i32> tiles;
    for (i32 y = 0; y < 6; ++y)
        for (i32 x = 0; x < 8; ++x) tiles.push_back(x + 10 * y);
    return FieldMap({0, 0}, 8, 6, std::move(tiles), {{{1.5f, 2.5f}, 1}, {{7.9f, 0.2f}, 2}}, {{{3.0f, 4.0f}, 5}},
                    {{{2.0f, 3.0f}, 0}, {{6.5f, 1.25f}, 3}, {{0.5f, 5.5f}, 4}}, nullptr, nullptr, nullptr, nullptr);
}

constexpr MapSlots SLOTS{1, 2, 3, 4};

// Tiles are counted where the rectangle lies on the map; objects where their sprite may reach into it
// (no sprite reaches further than 1.4 units from its point, and the rectangle holds a spare tile).
TEST(MapInstances, CountCoversTheTilesOnTheMapAndTheObjectsThatMayShow)
{
    const FieldMap map = SmallMap();
    struct Case {
        const char* name;
        TileRect rect;
        u64 expected;
    };
    const Case cases[] = {
        {"inside", {1, 3, 1, 4}, 2 * 3 + 4},               // all but (7.9, 0.2) and (6.5, 1.25)
        {"whole map", {0, 8, 0, 6}, 48 + 6},
        {"past the far edges", {5, 20, 4, 10}, 3 * 2 + 1}, // the decoration object at (3, 4)
        {"left of and above the map", {0, 0, 0, 0}, 0},
        {"beyond the right edge", {10, 20, 0, 6}, 0},       // (7.9, 0.2) is 2.1 tiles away
        {"just in reach of the right edge", {9, 20, 0, 6}, 1},
        {"negative corner", {-4, 2, -4, 1}, 2 * 1 + 2},     // (1.5, 2.5) and (2, 3)
        {"zoomed out without limit", FieldMap::GetVisibleTileRect(-1e12f, -1e12f, 3e12f, 3e12f), 48 + 6},
        {"largest rectangle", {0, 0x7FFFFFFF, 0, 0x7FFFFFFF}, 48 + 6},
    };
    for (const Case& c : cases) EXPECT_EQ(CountMapInstances(map, c.rect), c.expected) << c.name;
}

TEST(MapInstances, RecordsInDrawOrderWithTheirDepths)
{
    const FieldMap map = SmallMap();
    // Reaches past the right and bottom edges: tiles (6..7, 4..5), and no object is in reach.
    const TileRect rect{6, 9, 4, 9};
    ASSERT_EQ(CountMapInstances(map, rect), 4u);
    std::vector<SpriteInstance> out(4 + 3);
    ASSERT_EQ(WriteMapInstances(map, rect, SLOTS, out), 4u);

    const glm::ivec2 tiles[] = {{6, 4}, {7, 4}, {6, 5}, {7, 5}};
    for (size_t i = 0; i < 4; ++i) {
        const SpriteInstance& r = out[i];
        EXPECT_EQ(r.position, glm::vec3(tiles[i].x, tiles[i].y, -9900.0f)) << i;
        EXPECT_EQ(r.offset, glm::vec2(0.5f, 0.5f));
        EXPECT_EQ(r.size, glm::vec2(1.0f, 1.0f));
        EXPECT_EQ(r.frame, tiles[i].x + 10 * tiles[i].y);
        EXPECT_EQ(r.texture_slot, SLOTS.tiles);
        EXPECT_EQ(r.rotation, 0.0f);
        EXPECT_EQ(r.color, 0xFFFFFFFFu);
    }
    struct Object {
        glm::vec3 position;
        glm::vec2 offset;
        glm::vec2 size;
        i32 frame;
        u32 slot;
    };
    const Object objects[] = {
        {{1.5f, 2.5f, 0.0f}, {0, 0}, {1, 1}, 1, SLOTS.tile_decorations},
        {{7.9f, 0.2f, 0.0f}, {0, 0}, {1, 1}, 2, SLOTS.tile_decorations},
        {{2.0f, 3.0f, 3.0f}, {0, -0.4f}, {1, 2}, 0, SLOTS.obstacles},
        {{6.5f, 1.25f, 1.25f}, {0, -0.4f}, {1, 2}, 3, SLOTS.obstacles},
        {{0.5f, 5.5f, 5.5f}, {0, -0.4f}, {1, 2}, 4, SLOTS.obstacles},
        {{3.0f, 4.0f, 4.0f}, {0, 0}, {1, 1}, 5, SLOTS.object_decorations},
    };
    // The whole map: every object, after the 48 tiles, each list in its order.
    const TileRect objects_rect{0, 8, 0, 6};
    const u64 n = CountMapInstances(map, objects_rect);
    ASSERT_EQ(n, 48u + 6u);
    out.assign(n, SpriteInstance{});
    ASSERT_EQ(WriteMapInstances(map, objects_rect, SLOTS, out), n);
    for (size_t i = 0; i < 6; ++i) {
        const SpriteInstance& r = out[48 + i];
        EXPECT_EQ(r.position, objects[i].position) << i;
        EXPECT_EQ(r.offset, objects[i].offset) << i;
        EXPECT_EQ(r.size, objects[i].size) << i;
        EXPECT_EQ(r.frame, objects[i].frame) << i;
        EXPECT_EQ(r.texture_slot, objects[i].slot) << i;
        EXPECT_EQ(r.color, 0xFFFFFFFFu);
    }
}

TEST(MapInstances, WritingStopsWhenTheRoomRunsOut)
{
    const FieldMap map = SmallMap();
    const TileRect rect{0, 8, 0, 1}; // 8 tiles, then 2 decoration tiles and 2 obstacles in reach
    ASSERT_EQ(CountMapInstances(map, rect), 12u);
    for (u64 room : {0u, 1u, 7u, 8u, 9u, 10u, 11u}) {
        std::vector<SpriteInstance> out(room + 1);
        out.back().frame = -77; // guard
        EXPECT_EQ(WriteMapInstances(map, rect, SLOTS, std::span<SpriteInstance>(out.data(), room)), room);
        EXPECT_EQ(out.back().frame, -77) << room;
    }
}

TEST(MapInstances, ThePlaceholderMapHasNothingToDraw)
{
    const FieldMap placeholder;
    EXPECT_FALSE(placeholder.HasTiles());
    EXPECT_EQ(CountMapInstances(placeholder, {0, 50, 0, 50}), 0u);
    std::vector<SpriteInstance> out(4);
    EXPECT_EQ(WriteMapInstances(placeholder, {0, 50, 0, 50}, SLOTS, out), 0u);
}

TEST(MapInstances, MapWithoutSheetsUsesTheUntexturedSlot)
{
    const FieldMap map = SmallMap();
    SpriteInstanceBatch batch; // no GL objects are made until it is filled
    const MapSlots slots = AddMapTextures(batch, map);
    EXPECT_EQ(slots.tiles, 0u);
    EXPECT_EQ(slots.tile_decorations, 0u);
    EXPECT_EQ(slots.object_decorations, 0u);
    EXPECT_EQ(slots.obstacles, 0u);
    EXPECT_EQ(batch.GetTextureCount(), 0u);
}

} // namespace
