/*
 * Indexes the map's objects by 32-tile square so that a chunk reads only nearby ones. The
 * constructor counts each object's squares, turns the counts into starts by running sums, then
 * fills m_listed in record order. Within collects the indices in the squares covering an area. It
 * sorts them by depth, breaks ties by index, and drops duplicates. Layer and Depth both read index
 * i across the three lists taken one after another.
 */
#include "Simulation/FieldSim/Server/Map/MapGroundLayers.h"

#include <algorithm>
#include <limits>

#include "Engine/Assert.h"
#include "Simulation/FieldSim/Server/Map/MapInstances.h"

namespace {

glm::vec2 SizeOf(GroundLayer::Kind kind)
{
    return kind == GroundLayer::OBSTACLE ? OBSTACLE_SIZE : glm::vec2(1.0f, 1.0f);
}

GroundLayer LayerOf(const MapObject& o, GroundLayer::Kind kind)
{
    const glm::vec2 offset = kind == GroundLayer::OBSTACLE ? OBSTACLE_OFFSET : glm::vec2(0.0f, 0.0f);
    // The position, plus an offset for obstacles, is the sprite's centre: an object at (10, 5) of
    // size 1 has its corner at (9.5, 4.5).
    return GroundLayer{o.position + offset - SizeOf(kind) * 0.5f, o.variant, kind};
}

} // namespace

i32 GroundLayers::BucketOf(float v, i32 count)
{
    // NaN lands in the first square; the chunk's own test decides whether it is laid at all.
    if (!(v > 0.0f)) return 0;
    // With 4 squares, v = 70 gives 2, v = 200 gives 3 (past the field) and v = -3 gives 0.
    if (v >= static_cast<float>(count) * BUCKET_TILES) return count - 1;
    return static_cast<i32>(v) / BUCKET_TILES;
}

template <class Visit>
void GroundLayers::ForEachBucket(const GroundLayer& layer, Visit&& visit) const
{
    // Both ends inclusive: a sprite ending exactly on a square's edge is listed on both sides, more
    // than it needs, never less.
    const glm::vec2 far = layer.corner + SizeOf(layer.kind);
    const i32 bx0 = BucketOf(layer.corner.x, m_columns);
    const i32 bx1 = BucketOf(far.x, m_columns);
    const i32 by1 = BucketOf(far.y, m_rows);
    for (i32 by = BucketOf(layer.corner.y, m_rows); by <= by1; ++by)
        for (i32 bx = bx0; bx <= bx1; ++bx)
            visit(static_cast<std::size_t>(bx) + static_cast<std::size_t>(by) * static_cast<std::size_t>(m_columns));
}

GroundLayers::GroundLayers(const FieldMap& map) : m_lists(MapLists::Of(map))
{
    const std::size_t count = m_lists.decoration_tiles.size() + m_lists.obstacles.size() + m_lists.decoration_objects.size();
    // Indices are stored as u32 in m_listed.
    QM_ASSERT(count <= std::numeric_limits<u32>::max() && "too many map objects for the ground's lists");
    m_columns = std::max((m_lists.size.width + BUCKET_TILES - 1) / BUCKET_TILES, 1);
    m_rows = std::max((m_lists.size.height + BUCKET_TILES - 1) / BUCKET_TILES, 1);
    // One entry more than there are squares. Counting into b + 1 and summing turns counts [2, 0,
    // 3] into starts [0, 2, 2, 5].
    m_starts.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows) + 1, 0);
    for (std::size_t i = 0; i < count; ++i) ForEachBucket(Layer(i), [&](std::size_t b) { ++m_starts[b + 1]; });
    for (std::size_t b = 1; b < m_starts.size(); ++b) m_starts[b] += m_starts[b - 1];
    m_listed.resize(m_starts.back());
    // A write cursor per square; indices rise, so each square's list stays in record order.
    std::vector<std::size_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < count; ++i)
        ForEachBucket(Layer(i), [&](std::size_t b) { m_listed[next[b]++] = static_cast<u32>(i); });
}

GroundLayer GroundLayers::Layer(std::size_t i) const
{
    if (i < m_lists.decoration_tiles.size()) return LayerOf(m_lists.decoration_tiles[i], GroundLayer::DECORATION_TILE);
    i -= m_lists.decoration_tiles.size();
    if (i < m_lists.obstacles.size()) return LayerOf(m_lists.obstacles[i], GroundLayer::OBSTACLE);
    return LayerOf(m_lists.decoration_objects[i - m_lists.obstacles.size()], GroundLayer::DECORATION_OBJECT);
}

float GroundLayers::Depth(std::size_t i) const
{
    // The records' depths (MapInstances.h): decoration tiles flat, the standing objects at their y.
    if (i < m_lists.decoration_tiles.size()) return MAP_DECORATION_TILE_DEPTH;
    i -= m_lists.decoration_tiles.size();
    // Obstacles and decoration objects take their y as depth, so lower sprites lie over higher
    // ones.
    if (i < m_lists.obstacles.size()) return m_lists.obstacles[i].position.y;
    return m_lists.decoration_objects[i - m_lists.obstacles.size()].position.y;
}

std::vector<GroundLayer> GroundLayers::Within(TileRect area) const
{
    // An empty area, or a map without objects, finds nothing.
    if (area.x1 <= area.x0 || area.y1 <= area.y0 || m_listed.empty()) return {};
    struct Found {
        float depth;
        u32 index;
    };
    std::vector<Found> found;
    // x1 and y1 are exclusive, so the last tile inside the area decides the last square.
    const i32 bx1 = BucketOf(static_cast<float>(area.x1 - 1), m_columns);
    const i32 by1 = BucketOf(static_cast<float>(area.y1 - 1), m_rows);
    for (i32 by = BucketOf(static_cast<float>(area.y0), m_rows); by <= by1; ++by)
        for (i32 bx = BucketOf(static_cast<float>(area.x0), m_columns); bx <= bx1; ++bx) {
            const std::size_t b = static_cast<std::size_t>(bx) + static_cast<std::size_t>(by) * static_cast<std::size_t>(m_columns);
            for (std::size_t k = m_starts[b]; k < m_starts[b + 1]; ++k) found.push_back({Depth(m_listed[k]), m_listed[k]});
        }
    // Deepest first; between equal depths the later record first. An object listed in two squares comes
    // twice, side by side once sorted.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.depth != b.depth ? a.depth < b.depth : a.index > b.index; });
    std::vector<GroundLayer> layers;
    layers.reserve(found.size());
    for (std::size_t k = 0; k < found.size(); ++k)
        if (k == 0 || found[k].index != found[k - 1].index) layers.push_back(Layer(found[k].index));
    return layers;
}
