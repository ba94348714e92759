/*
 * Bakes ground chunk texels on the CPU from shrunk sprite sheets and the map's objects.
 * FrameBlocks shrinks every frame of a sheet to texels_per_tile-sized blocks of mean colours, and
 * GroundSheets holds the four sheets at one scale. GroundChunkTexels copies each tile's block into
 * a 512 × 512 chunk. It then lays the objects from GroundLayers::Within in the order they return
 * through Lay, where only drawn texels overwrite. Last, it clears everything past the map's far
 * edges.
 */
#include "Simulation/FieldSim/Server/Map/MapGroundImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Simulation/FieldSim/Server/Map/MapInstances.h"

namespace {

// Part k of n of a run of length texels: [start, end), at least one texel long.
struct Span {
    i64 start;
    i64 end;
};

Span Part(i64 length, i64 k, i64 n)
{
    // Parts never come out empty. Length 16 in 4 parts gives [4, 8) for k = 1; length 3 in 8 parts
    // gives [0, 1) for both k = 0 and k = 1, so parts overlap when n > length.
    const i64 start = k * length / n;
    return Span{start, std::max((k + 1) * length / n, start + 1)};
}

// The mean of the drawn texels of sheet rectangle [x, y) spans, clamped to the image as the shader
// clamps; transparent when fewer than half are drawn.
u32 MeanOf(const SheetImage& sheet, Span xs, Span ys)
{
    u64 sum[3] = {0, 0, 0};
    u64 drawn = 0;
    for (i64 y = ys.start; y < ys.end; ++y) {
        // Clamping reads the image's edge texels where a cell runs past it, as the shader does.
        const i64 row = std::clamp<i64>(y, 0, sheet.height - 1) * sheet.width;
        for (i64 x = xs.start; x < xs.end; ++x) {
            const u32 texel = sheet.pixels[static_cast<std::size_t>(row + std::clamp<i64>(x, 0, sheet.width - 1))];
            if (TexelChannel(texel, 3) < DRAWN_ALPHA) continue;
            for (int c = 0; c < 3; ++c) sum[c] += TexelChannel(texel, c);
            ++drawn;
        }
    }
    const u64 all = static_cast<u64>((xs.end - xs.start) * (ys.end - ys.start));
    // Each span holds at least one texel, so all ≥ 1, and no drawn texels means a transparent
    // return before the division. With 2 of 4 texels drawn, 4 < 4 fails, and the mean of those 2
    // is kept.
    if (drawn * 2 < all) return 0u;
    u32 out = 0xFF000000u;
    // Adding drawn / 2 rounds the mean to the nearest value.
    for (int c = 0; c < 3; ++c) out |= static_cast<u32>((sum[c] + drawn / 2) / drawn) << (8 * c);
    return out;
}

} // namespace

FrameBlocks::FrameBlocks(const SheetImage& sheet, i32 columns, i32 rows)
    : m_columns(std::max(columns, 1)),
      m_rows(std::max(rows, 1)),
      m_grid_frames(std::max(sheet.columns, 1) * std::max(sheet.rows, 1)),
      m_grid_columns(std::max(sheet.columns, 1))
{
    // One extra row of frames past the grid, which reads below the image, so the clamp gives its
    // bottom row.
    const i32 frames = m_grid_frames + m_grid_columns;
    const std::size_t per_frame = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
    // No image: the sprites are drawn untextured, white.
    m_pixels.assign(per_frame * static_cast<std::size_t>(frames), 0xFFFFFFFFu);
    if (sheet.pixels.empty() || sheet.width <= 0 || sheet.height <= 0) return;
    // At least one texel, so a sheet smaller than its grid still yields spans.
    const i64 cell_w = std::max<i64>(sheet.width / m_grid_columns, 1);
    const i64 cell_h = std::max<i64>(sheet.height / std::max(sheet.rows, 1), 1);
    for (i32 f = 0; f < frames; ++f) {
        const i64 x0 = (f % m_grid_columns) * cell_w;
        const i64 y0 = (f / m_grid_columns) * cell_h;
        u32* out = m_pixels.data() + per_frame * static_cast<std::size_t>(f);
        for (i32 j = 0; j < m_rows; ++j) {
            const Span ys = Part(cell_h, j, m_rows);
            for (i32 i = 0; i < m_columns; ++i) {
                const Span xs = Part(cell_w, i, m_columns);
                out[j * m_columns + i] = MeanOf(sheet, {x0 + xs.start, x0 + xs.end}, {y0 + ys.start, y0 + ys.end});
            }
        }
    }
}

const u32* FrameBlocks::Frame(i32 frame) const
{
    const i32 f = std::max(frame, 0);
    // With a 4 × 2 grid, frame 13 reads 8 + 13 % 4 = 9, which is column 1 of the extra row.
    const i32 index = f < m_grid_frames ? f : m_grid_frames + f % m_grid_columns;
    return m_pixels.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(m_columns) * m_rows;
}

GroundSheets::GroundSheets(const MapSheetImages& sheets, i32 texels)
    : texels_per_tile(std::max(texels, 1)),
      tiles(sheets.tiles, texels_per_tile, texels_per_tile),
      tile_decorations(sheets.tile_decorations, texels_per_tile, texels_per_tile),
      object_decorations(sheets.object_decorations, texels_per_tile, texels_per_tile),
      obstacles(sheets.obstacles, texels_per_tile * static_cast<i32>(OBSTACLE_SIZE.x),
                texels_per_tile * static_cast<i32>(OBSTACLE_SIZE.y))
{
}

i32 GroundChunkTiles(i32 texels_per_tile)
{
    // 512 / 8 texels per tile gives 64 tiles a side.
    return GROUND_CHUNK_TEXELS / std::max(texels_per_tile, 1);
}

namespace {

const FrameBlocks& BlocksOf(const GroundSheets& sheets, GroundLayer::Kind kind)
{
    switch (kind) {
        case GroundLayer::DECORATION_TILE: return sheets.tile_decorations;
        case GroundLayer::OBSTACLE: return sheets.obstacles;
        case GroundLayer::DECORATION_OBJECT: break;
    }
    // DECORATION_OBJECT, like any other value, uses the object decorations.
    return sheets.object_decorations;
}

// Lays a sprite whose top-left corner is at texel coordinate corner (texels from the chunk's corner):
// texel i takes the sprite's texel whose part holds i's centre, i + 0.5 - corner.
void Lay(std::vector<u32>& texels, const FrameBlocks& blocks, const u32* frame, glm::vec2 corner)
{
    constexpr i32 N = GROUND_CHUNK_TEXELS;
    // This finds the first texel whose centre i + 0.5 is at or past the corner. For corner 3.2,
    // the result is 3, whose centre 3.5 lies in sprite texel 0. For -1.7, the result is -2, so
    // texel 0 takes sprite texel 2.
    const i32 i0 = static_cast<i32>(std::ceil(corner.x - 0.5f));
    const i32 j0 = static_cast<i32>(std::ceil(corner.y - 0.5f));
    // The loops start and stop inside the chunk, which clips sprites that stick out of it.
    for (i32 v = std::max(0, -j0); v < blocks.Rows() && j0 + v < N; ++v)
        for (i32 u = std::max(0, -i0); u < blocks.Columns() && i0 + u < N; ++u) {
            const u32 texel = frame[v * blocks.Columns() + u];
            // Texels below DRAWN_ALPHA leave what lies beneath them.
            if (TexelChannel(texel, 3) >= DRAWN_ALPHA) texels[static_cast<std::size_t>((j0 + v) * N + i0 + u)] = texel;
        }
}

} // namespace

std::vector<u32> GroundChunkTexels(const FieldMap& map, const GroundLayers& layers,
                                   const GroundSheets& sheets, i32 cx, i32 cy)
{
    constexpr i32 N = GROUND_CHUNK_TEXELS;
    std::vector<u32> texels(static_cast<std::size_t>(N) * N, 0u);
    // With no tiles on the map, the chunk stays fully transparent.
    if (!map.HasTiles()) return texels;
    const i32 t = sheets.texels_per_tile;
    const i32 tiles = GroundChunkTiles(t);
    const MapSize size = map.GetSize();
    const i32 x0 = cx * tiles;
    const i32 y0 = cy * tiles;
    // Zero for a chunk wholly past the map's edge, and less than tiles for one that straddles it.
    const i32 w = std::clamp(size.width - x0, 0, tiles);
    const i32 h = std::clamp(size.height - y0, 0, tiles);
    const std::vector<i32>& map_tiles = map.GetTiles();
    for (i32 y = 0; y < h; ++y) {
        const std::size_t row = static_cast<std::size_t>(x0) + static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(size.width);
        for (i32 x = 0; x < w; ++x) {
            const u32* frame = sheets.tiles.Frame(map_tiles[row + static_cast<std::size_t>(x)]);
            for (i32 j = 0; j < t; ++j)
                std::copy_n(frame + j * t, t, texels.data() + static_cast<std::size_t>((y * t + j) * N + x * t));
        }
    }
    const glm::vec2 origin(static_cast<float>(x0), static_cast<float>(y0));
    const glm::vec2 field(static_cast<float>(w), static_cast<float>(h));
    // Objects are laid in the order returned, so later ones cover earlier ones. A zero w or h
    // gives an empty area, and then no objects.
    for (const GroundLayer& layer : layers.Within(TileRect{x0, x0 + w, y0, y0 + h})) {
        const glm::vec2 at = layer.corner - origin;
        const FrameBlocks& blocks = BlocksOf(sheets, layer.kind);
        const glm::vec2 extent(static_cast<float>(blocks.Columns()) / t, static_cast<float>(blocks.Rows()) / t);
        // An object's extent in tiles must overlap the map's part of the chunk, or it is skipped.
        if (at.x + extent.x <= 0.0f || at.y + extent.y <= 0.0f || at.x >= field.x || at.y >= field.y) continue;
        Lay(texels, blocks, blocks.Frame(static_cast<i32>(layer.frame)), at * static_cast<float>(t));
    }
    // Past the field's far edges the chunk stays transparent, as the overview's does, objects sticking
    // out over the edge included.
    for (i32 y = 0; y < N; ++y)
        for (i32 x = (y < h * t ? w * t : 0); x < N; ++x) texels[static_cast<std::size_t>(y * N + x)] = 0u;
    return texels;
}
