/*
 * Bakes one texel per tile that stands for the tile's frame and the object sprites over it, then
 * cuts that image into chunk blocks. LookOfFrame reduces a sheet frame to a mean colour and a
 * coverage, and FrameLooks caches these per frame. BakeOverview starts each tile's Cover from its
 * tile frame. It then lists every object as a Layer with its ground rectangle, depth and record
 * order, and sorts the layers. Each layer is blended over the tiles it overlaps, weighted by area.
 * Cover::Texel rounds the result to a texel. AllChunks, ChunksInView and ChunkTexels map tiles
 * onto chunks of OVERVIEW_CHUNK_TILES.
 */
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "Simulation/FieldSim/Server/Map/MapInstances.h"

namespace {

// Frames of one sheet, each worked out once: a map uses a handful of frames a million times.
class FrameLooks {
public:
    explicit FrameLooks(const SheetImage& sheet) : m_sheet(sheet) {}

    // Negative frames share slot 0. Frames from 4096 up are recomputed on every call into
    // m_uncached, which the next such call overwrites, so callers copy the result before calling
    // again.
    const FrameLook& Of(i32 frame) {
        const std::size_t i = static_cast<std::size_t>(std::max(frame, 0));
        if (i >= CACHED) {
            m_uncached = LookOfFrame(m_sheet, frame);
            return m_uncached;
        }
        // Resizing can move the cached looks, so references from earlier calls may not survive;
        // Layer keeps its own copy for this reason.
        if (i >= m_looks.size()) m_looks.resize(i + 1);
        if (!m_looks[i]) m_looks[i] = LookOfFrame(m_sheet, frame);
        return *m_looks[i];
    }

private:
    static constexpr std::size_t CACHED = 4096;
    const SheetImage& m_sheet;
    std::vector<std::optional<FrameLook>> m_looks;
    FrameLook m_uncached;
};

// A texel being composed: premultiplied colour and coverage.
struct Cover {
    glm::vec3 colour{0.0f};
    float alpha = 0.0f;

    void Over(const FrameLook& look, float share) {
        const float a = look.coverage * share;
        // Premultiplied "over" with a = coverage × share. An empty cover given colour 200 at
        // coverage 1 and share 0.5 becomes colour 100 with alpha 0.5.
        colour = colour * (1.0f - a) + look.colour * a;
        alpha = alpha * (1.0f - a) + a;
    }

    u32 Texel() const {
        // Mirrors the shader's cutoff: a tile less than half covered is not drawn.
        if (alpha < 0.5f) return 0;
        u32 texel = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            // Dividing by alpha undoes the premultiplication. In the example above, 100 / 0.5
            // gives 200 again. Red goes into the lowest byte.
            const float v = std::clamp(std::round(colour[c] / alpha), 0.0f, 255.0f);
            texel |= static_cast<u32>(v) << (8 * c);
        }
        return texel;
    }
};

// One object sprite as drawn: its rectangle on the ground, its depth, when it is drawn and its look.
struct Layer {
    float z;
    // The index counts across all three lists, because the size is taken before each push.
    u32 drawn;  // the order of the records, which decides between equal depths
    float x0, y0, x1, y1;
    FrameLook look;  // a copy: the looks' cache grows while the layers are listed
};

void AddLayers(std::vector<Layer>& layers, std::span<const MapObject> objects, FrameLooks& looks, bool flat,
               glm::vec2 offset, glm::vec2 size) {
    for (const MapObject& o : objects) {
        const glm::vec2 centre = o.position + offset;
        // The rectangle is centred on position + offset. A decoration tile at (3, 4) covers [2.5,
        // 3.5] × [3.5, 4.5].
        const float z = flat ? MAP_DECORATION_TILE_DEPTH : o.position.y;
        layers.push_back(Layer{z, static_cast<u32>(layers.size()), centre.x - size.x * 0.5f, centre.y - size.y * 0.5f,
                               centre.x + size.x * 0.5f, centre.y + size.y * 0.5f,
                               looks.Of(static_cast<i32>(o.variant))});
    }
}

} // namespace

FrameLook LookOfFrame(const SheetImage& sheet, i32 frame)
{
    // Without pixels the default look, white and fully covered, stands for an untextured sprite.
    if (sheet.pixels.empty() || sheet.width <= 0 || sheet.height <= 0) return FrameLook{};
    const i64 columns = std::max(sheet.columns, 1);
    const i64 rows = std::max(sheet.rows, 1);
    // The cell is at least one texel even when the sheet is smaller than its grid.
    const i64 cell_w = std::max<i64>(sheet.width / columns, 1);
    const i64 cell_h = std::max<i64>(sheet.height / rows, 1);
    const i64 f = std::max(frame, 0);
    // With 4 columns, frame 9 starts at column 1, row 2. Rows past the image are clamped to its
    // edge below.
    const i64 x0 = (f % columns) * cell_w;
    const i64 y0 = (f / columns) * cell_h;
    glm::dvec3 sum(0.0);
    i64 drawn = 0;
    for (i64 j = 0; j < cell_h; ++j) {
        const i64 y = std::clamp<i64>(y0 + j, 0, sheet.height - 1);
        for (i64 i = 0; i < cell_w; ++i) {
            const i64 x = std::clamp<i64>(x0 + i, 0, sheet.width - 1);
            const u32 texel = sheet.pixels[static_cast<std::size_t>(x + y * sheet.width)];
            // Texels below the cutoff add nothing to the colour and count as uncovered.
            if (TexelChannel(texel, 3) < DRAWN_ALPHA) continue;
            sum += glm::dvec3(TexelChannel(texel, 0), TexelChannel(texel, 1), TexelChannel(texel, 2));
            ++drawn;
        }
    }
    FrameLook look;
    // A 16 × 16 cell with 64 drawn texels has coverage 0.25.
    look.coverage = static_cast<float>(static_cast<double>(drawn) / static_cast<double>(cell_w * cell_h));
    look.colour = drawn > 0 ? glm::vec3(sum / static_cast<double>(drawn)) : glm::vec3(0.0f);
    return look;
}

MapLists MapLists::Of(const FieldMap& map)
{
    if (!map.HasTiles()) return {};
    return MapLists{map.GetSize(), map.GetTiles(), map.GetDecorationTiles(), map.GetObstacles(),
                    map.GetDecorationObjects()};
}

OverviewImage BakeOverview(const FieldMap& map, const MapSheetImages& sheets)
{
    // A flag that is never set, for baking on the calling thread.
    const std::atomic<bool> never{false};
    return BakeOverview(MapLists::Of(map), sheets, never);
}

OverviewImage BakeOverview(const MapLists& map, const MapSheetImages& sheets, const std::atomic<bool>& stop)
{
    if (map.tiles.empty()) return {};
    const MapSize size = map.size;
    const std::size_t width = static_cast<std::size_t>(size.width);
    std::vector<Cover> covers(map.tiles.size());
    FrameLooks tile_looks(sheets.tiles);
    // A tile frame covers its whole tile, so its share is 1.
    for (std::size_t i = 0; i < covers.size(); ++i) covers[i].Over(tile_looks.Of(map.tiles[i]), 1.0f);

    // The records' order and depths (MapInstances.h): decoration tiles flat at one depth, then obstacles
    // and decoration objects at their y. Laid deepest first; between equal depths the record drawn first
    // is the one seen, so it is laid last.
    FrameLooks decoration_tile_looks(sheets.tile_decorations);
    FrameLooks obstacle_looks(sheets.obstacles);
    FrameLooks object_looks(sheets.object_decorations);
    std::vector<Layer> layers;
    layers.reserve(map.decoration_tiles.size() + map.obstacles.size() + map.decoration_objects.size());
    AddLayers(layers, map.decoration_tiles, decoration_tile_looks, true, {0.0f, 0.0f}, {1.0f, 1.0f});
    AddLayers(layers, map.obstacles, obstacle_looks, false, OBSTACLE_OFFSET, OBSTACLE_SIZE);
    AddLayers(layers, map.decoration_objects, object_looks, false, {0.0f, 0.0f}, {1.0f, 1.0f});
    // Checked once before the sort, which on millions of layers is itself long.
    if (stop.load(std::memory_order_relaxed)) return {};
    std::sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        return a.z != b.z ? a.z < b.z : a.drawn > b.drawn;
    });

    for (std::size_t n = 0; n < layers.size(); ++n) {
        // A map dropped while its bake runs should not keep a core busy for seconds.
        if (n % 65536 == 0 && stop.load(std::memory_order_relaxed)) return {};
        const Layer& layer = layers[n];
        // The rectangle is clamped to the map, so parts off the map are skipped. An obstacle at
        // (5.2, 7.0) has its centre at (5.2, 6.6) and covers [4.7, 5.7] × [5.6, 7.6], which spans
        // tiles x 4–5 and y 5–7.
        const i32 tx0 = std::max(static_cast<i32>(std::floor(layer.x0)), 0);
        const i32 ty0 = std::max(static_cast<i32>(std::floor(layer.y0)), 0);
        const i32 tx1 = std::min(static_cast<i32>(std::ceil(layer.x1)), size.width);
        const i32 ty1 = std::min(static_cast<i32>(std::ceil(layer.y1)), size.height);
        for (i32 y = ty0; y < ty1; ++y) {
            // Overlap along each axis. For that obstacle, tile (4, 5) gets 0.3 × 0.4 = 0.12.
            const float share_y = std::min(layer.y1, static_cast<float>(y + 1)) - std::max(layer.y0, static_cast<float>(y));
            for (i32 x = tx0; x < tx1; ++x) {
                const float share_x =
                    std::min(layer.x1, static_cast<float>(x + 1)) - std::max(layer.x0, static_cast<float>(x));
                covers[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width].Over(layer.look,
                                                                                                 share_x * share_y);
            }
        }
    }

    OverviewImage image{size.width, size.height, std::vector<u32>(covers.size())};
    for (std::size_t i = 0; i < covers.size(); ++i) image.texels[i] = covers[i].Texel();
    return image;
}

ChunkRange AllChunks(MapSize size, i32 chunk_tiles)
{
    const i32 c = std::max(chunk_tiles, 1);
    // Ceiling division: a width of 600 with 256-tile chunks gives 3 columns.
    return ChunkRange{0, (std::max(size.width, 0) + c - 1) / c, 0, (std::max(size.height, 0) + c - 1) / c};
}

ChunkRange ChunksInView(MapSize size, TileRect rect, i32 chunk_tiles)
{
    const i32 c = std::max(chunk_tiles, 1);
    const i32 x0 = std::clamp(rect.x0, 0, std::max(size.width, 0));
    const i32 x1 = std::clamp(rect.x1, x0, std::max(size.width, 0));
    const i32 y0 = std::clamp(rect.y0, 0, std::max(size.height, 0));
    const i32 y1 = std::clamp(rect.y1, y0, std::max(size.height, 0));
    // A view with no tile on the map gives an empty range.
    if (x0 == x1 || y0 == y1) return {};
    // The end bounds are exclusive, so they round up. Tiles [250, 300) give cx0 = 0 and cx1 = 2.
    return ChunkRange{x0 / c, (x1 + c - 1) / c, y0 / c, (y1 + c - 1) / c};
}

std::vector<u32> ChunkTexels(const OverviewImage& image, i32 cx, i32 cy)
{
    constexpr i32 C = OVERVIEW_CHUNK_TILES;
    std::vector<u32> texels(static_cast<std::size_t>(C) * C, 0u);
    const i32 x0 = cx * C;
    const i32 y0 = cy * C;
    // The part of the map inside this chunk. With width 600, chunk 2 starts at 512 and holds 88
    // columns.
    const i32 w = std::clamp(image.width - x0, 0, C);
    const i32 h = std::clamp(image.height - y0, 0, C);
    // A chunk wholly off the map stays transparent black.
    if (w == 0 || h == 0) return texels;
    // Past the map's edges: the colour of the nearest texel on it, transparent. Coarser levels average
    // the edge with this, and a transparent black would darken the field's border from afar.
    for (i32 y = 0; y < C; ++y) {
        const std::size_t row = static_cast<std::size_t>(x0) + static_cast<std::size_t>(y0 + std::min(y, h - 1)) *
                                                                   static_cast<std::size_t>(image.width);
        for (i32 x = 0; x < C; ++x) {
            const u32 texel = image.texels[row + static_cast<std::size_t>(std::min(x, w - 1))];
            texels[static_cast<std::size_t>(x + y * C)] = x < w && y < h ? texel : texel & 0x00FFFFFFu;
        }
    }
    return texels;
}
