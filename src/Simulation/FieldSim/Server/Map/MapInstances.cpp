/*
 * Builds the GPU sprite records for one view of the battle map without touching GL. AddMapTextures
 * registers the map's four sheets and returns the slots that WriteMapInstances stamps into each
 * record. CountMapInstances gives the number of records to reserve room for. WriteMapInstances
 * fills a span with the visible tiles row by row, then with the decoration tiles, obstacles and
 * decoration objects that pass ObjectMayShow. Both use OnMap and ObjectMayShow, so the count
 * equals what is written when the span is large enough.
 */
#include "Simulation/FieldSim/Server/Map/MapInstances.h"

#include <algorithm>
#include <cstddef>

#include "Renderer/InstanceBuffers.h"
#include "Renderer/SpriteSheet.h"

namespace {

SpriteTexture TextureOf(const std::shared_ptr<SpriteSheet>& sheet)
{
    // A null sheet gives a default-constructed texture instead of being dereferenced.
    return sheet ? SpriteTexture::Of(*sheet) : SpriteTexture{};
}

// The part of rect that lies on the map: [x0, x1) × [y0, y1) with 0 <= x0 <= x1 <= width, likewise y.
TileRect OnMap(const FieldMap& map, TileRect rect)
{
    // A map without tiles gives an empty rectangle, so no tile is counted or written.
    if (!map.HasTiles()) return {};
    const MapSize size = map.GetSize();
    TileRect r;
    r.x0 = std::clamp(rect.x0, 0, size.width);
    // Clamping x1 from r.x0 rather than 0 keeps x1 >= x0, so an off-map or inverted rect gives
    // zero width, never a negative one. On width 10, x0=-5 and x1=3 give [0, 3), and x0=12 and
    // x1=20 give [10, 10).
    r.x1 = std::clamp(rect.x1, r.x0, size.width);
    r.y0 = std::clamp(rect.y0, 0, size.height);
    r.y1 = std::clamp(rect.y1, r.y0, size.height);
    return r;
}

SpriteInstance Record(glm::vec3 position, glm::vec2 offset, glm::vec2 size, u32 frame, u32 slot)
{
    // Every map record has the same colour and a fixed 0.0f fourth field; only position, offset,
    // size, frame and slot differ between kinds.
    return SpriteInstance{position, offset, size, 0.0f, MAP_SPRITE_COLOR, static_cast<i32>(frame), slot};
}

} // namespace

MapSlots AddMapTextures(SpriteInstanceBatch& batch, const FieldMap& map)
{
    MapSlots slots;
    slots.tiles = batch.AddTexture(TextureOf(map.GetTilesSheet()));
    slots.tile_decorations = batch.AddTexture(TextureOf(map.GetTileDecorationsSheet()));
    slots.object_decorations = batch.AddTexture(TextureOf(map.GetObjectDecorationsSheet()));
    slots.obstacles = batch.AddTexture(TextureOf(map.GetObstaclesSheet()));
    return slots;
}

bool ObjectMayShow(glm::vec2 position, TileRect rect)
{
    // The bounds are inclusive with the margin. With rect.x0 = 10, an object at x = 8.0 passes and
    // one at 7.9 does not.
    constexpr float REACH = 2.0f;
    return position.x >= static_cast<float>(rect.x0) - REACH && position.x <= static_cast<float>(rect.x1) + REACH &&
           position.y >= static_cast<float>(rect.y0) - REACH && position.y <= static_cast<float>(rect.y1) + REACH;
}

u64 CountMapTiles(const FieldMap& map, TileRect rect)
{
    const TileRect r = OnMap(map, rect);
    // OnMap guarantees that both differences are non-negative, so the unsigned 64-bit product
    // cannot wrap.
    return static_cast<u64>(r.x1 - r.x0) * static_cast<u64>(r.y1 - r.y0);
}

u64 CountMapInstances(const FieldMap& map, TileRect rect)
{
    u64 count = CountMapTiles(map, rect);
    // Uses the same three lists and the same predicate as WriteMapInstances. The list order
    // differs, which does not change the sum.
    for (const std::vector<MapObject>* list : {&map.GetDecorationTiles(), &map.GetObstacles(), &map.GetDecorationObjects()})
        for (const MapObject& o : *list) count += ObjectMayShow(o.position, rect) ? 1u : 0u;
    return count;
}

u64 WriteMapInstances(const FieldMap& map, TileRect rect, MapSlots slots, std::span<SpriteInstance> out)
{
    u64 k = 0;
    const u64 room = out.size();
    const TileRect r = OnMap(map, rect);
    const std::vector<i32>& tiles = map.GetTiles();
    const std::size_t width = static_cast<std::size_t>(map.GetSize().width);
    for (i32 y = r.y0; y < r.y1; ++y) {
        for (i32 x = r.x0; x < r.x1; ++x) {
            // Room is checked before each write, so a full span ends the whole call with k ==
            // out.size(); the object loops below are never reached.
            if (k == room) return k;
            // Row-major index: on a width of 100, tile (3, 2) is element 203.
            const i32 frame = tiles[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width];
            out[k++] = Record({static_cast<float>(x), static_cast<float>(y), MAP_TILE_DEPTH}, {0.5f, 0.5f}, {1.0f, 1.0f},
                              static_cast<u32>(frame), slots.tiles);
        }
    }
    for (const MapObject& o : map.GetDecorationTiles()) {
        // The filter comes before the room check, so objects that are left out never end the loop
        // early.
        if (!ObjectMayShow(o.position, rect)) continue;
        if (k == room) return k;
        out[k++] = Record({o.position.x, o.position.y, MAP_DECORATION_TILE_DEPTH}, {0.0f, 0.0f}, {1.0f, 1.0f},
                          o.variant, slots.tile_decorations);
    }
    for (const MapObject& o : map.GetObstacles()) {
        if (!ObjectMayShow(o.position, rect)) continue;
        if (k == room) return k;
        out[k++] = Record({o.position.x, o.position.y, o.position.y}, OBSTACLE_OFFSET, OBSTACLE_SIZE, o.variant,
                          slots.obstacles);
    }
    for (const MapObject& o : map.GetDecorationObjects()) {
        if (!ObjectMayShow(o.position, rect)) continue;
        if (k == room) return k;
        out[k++] = Record({o.position.x, o.position.y, o.position.y}, {0.0f, 0.0f}, {1.0f, 1.0f}, o.variant,
                          slots.object_decorations);
    }
    // k is below CountMapInstances only when out filled up first.
    return k;
}
