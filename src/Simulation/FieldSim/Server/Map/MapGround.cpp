/*
 * Draws the middle-distance ground by baking chunks of tiles and objects into texels and passing
 * those in view to one atlas texture. Each Draw turns the camera's pixels per tile into texels per
 * tile. When that number changes, SetScale rebuilds the shrunk sheets and an empty chunk table for
 * the new chunk grid. When the chunks in view change, Hold gets each chunk's texels through Chunk,
 * which bakes them on first use. m_chunks is shared by Chunk, GetChunkCount and DropChunksOutside,
 * each indexing chunk (cx, cy) at cx + cy × columns.
 */
#include "Simulation/FieldSim/Server/Map/MapGround.h"

#include <algorithm>
#include <cstddef>

#include "Engine/Camera.h"
#include "Simulation/FieldSim/Server/Map/MapOverview.h"

namespace {

// Chunks held at most before those out of view go (1 MiB of texels each): twice what a screen of
// 1920 × 1080 pixels shows at any scale, so that panning back and forth bakes nothing again.
constexpr i32 MAX_HELD_CHUNKS = 48;

bool Holds(ChunkRange range, i32 cx, i32 cy)
{
    return cx >= range.cx0 && cx < range.cx1 && cy >= range.cy0 && cy < range.cy1;
}

} // namespace

// Doubles from 2 while a tile's pixels hold twice the current count. 10 pixels gives 2 → 4 → 8 and
// stops, since 10 < 16; 3 pixels stays at 2; any scale stops at 16.
i32 GroundTexelsPerTile(float pixels_per_tile)
{
    i32 texels = 2;
    while (texels < 16 && pixels_per_tile >= static_cast<float>(2 * texels)) texels *= 2;
    return texels;
}

i32 MapGround::GetChunkCount() const
{
    return static_cast<i32>(
        std::count_if(m_chunks.begin(), m_chunks.end(), [](const std::vector<u32>& texels) { return !texels.empty(); }));
}

// Reads each index back as (cx, cy), the inverse of Chunk's index. Swapping with an empty vector
// releases the texels' memory, and an empty vector is what marks a chunk as not baked.
void MapGround::DropChunksOutside(ChunkRange keep)
{
    const i32 columns = m_all.cx1 - m_all.cx0;
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        const i32 cx = static_cast<i32>(i) % std::max(columns, 1);
        const i32 cy = static_cast<i32>(i) / std::max(columns, 1);
        if (!Holds(keep, cx, cy)) std::vector<u32>().swap(m_chunks[i]);
    }
}

void MapGround::SetScale(const FieldMap& map, i32 texels_per_tile)
{
    if (texels_per_tile == m_texels_per_tile) return;
    DropChunksOutside({});
    // Sheets and layers do not depend on the scale, so they are read only the first time.
    if (!m_layers) {
        m_sheets = ReadMapSheets(map);
        m_layers.emplace(map);
    }
    m_texels_per_tile = texels_per_tile;
    // The sheets' frames are shrunk to the new texels per tile, so every chunk baked before is
    // stale.
    m_blocks.emplace(m_sheets, texels_per_tile);
    m_all = AllChunks(map.GetSize(), GroundChunkTiles(texels_per_tile));
    m_chunks.assign(static_cast<std::size_t>(m_all.Count()), {});
    // The slots hold chunks of the old scale under the same (cx, cy), so Hold would otherwise skip
    // them.
    m_atlas.Forget();
    // Forces the next Draw to Hold even if the range in view equals the one last drawn.
    m_filled = false;
}

const std::vector<u32>& MapGround::Chunk(const FieldMap& map, i32 cx, i32 cy)
{
    // Returned outside the map. Its size never matches a chunk's, so the atlas leaves that slot
    // out.
    static const std::vector<u32> none;
    if (!Holds(m_all, cx, cy)) return none;
    std::vector<u32>& texels = m_chunks[static_cast<std::size_t>(cx + cy * (m_all.cx1 - m_all.cx0))];
    if (texels.empty()) texels = GroundChunkTexels(map, *m_layers, *m_blocks, cx, cy);
    return texels;
}

void MapGround::Draw(const FieldMap& map, const Camera& camera, TileRect rect, bool depth_test)
{
    SetScale(map, GroundTexelsPerTile(PixelsPerTile(camera.GetViewport(), camera.GetViewSize())));
    const i32 chunk_tiles = GroundChunkTiles(m_texels_per_tile);
    const ChunkRange chunks = ChunksInView(map.GetSize(), rect, chunk_tiles);
    if (!m_filled || chunks != m_drawn) {
        m_drawn = chunks;
        m_filled = true;
        // Chunks in view that are already held are counted again, so the drop may come early,
        // never late. For example, 40 held and 12 in view gives 52 > 48, so only those outside the
        // view go.
        if (GetChunkCount() + chunks.Count() > MAX_HELD_CHUNKS) DropChunksOutside(chunks);
        m_atlas.Hold(chunks, GROUND_CHUNK_TEXELS,
                     [&](i32 cx, i32 cy) -> const std::vector<u32>& { return Chunk(map, cx, cy); });
    }
    // Drawn every frame, even when Hold uploaded nothing.
    m_atlas.Draw(camera.GetViewProjection(), map.GetSize(), chunk_tiles, depth_test);
}
