/*
 * Keeps a map's overview as a row-major grid of GL chunk textures and draws the ones in view.
 * Textures are created either by Build in one go or by repeated Upload calls with an image baked
 * elsewhere. Each Upload call continues from the number of textures already made. Draw turns the
 * camera scale into a level, sets it as the base level of every texture, and refills the chunk
 * quads only when the visible chunk range changes. m_started, m_filled and m_level carry state
 * between these calls, and Build resets them before uploading anew.
 */
#include "Simulation/FieldSim/Server/Map/MapOverview.h"

#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "Engine/Camera.h"
#include "Renderer/SheetSpriteRenderer.h"
#include "Renderer/SpriteSheet.h"
#include "Renderer/TexturePixels.h"
#include "Simulation/FieldSim/Server/Map/MapInstances.h"

namespace {

// log2 of OVERVIEW_CHUNK_TILES: the level at which a chunk is one texel.
constexpr i32 LAST_LEVEL = 8;
// Ties the coarsest level to the chunk size, so that level is a single texel.
static_assert((1 << LAST_LEVEL) == OVERVIEW_CHUNK_TILES);

SheetImage ReadSheet(const std::shared_ptr<SpriteSheet>& sheet)
{
    // A null sheet gives an image without pixels, which the bake treats as drawn white.
    if (!sheet) return {};
    return SheetImage{sheet->GetWidth(), sheet->GetHeight(), sheet->GetColumnCount(), sheet->GetRowCount(),
                      ReadTexturePixels(*sheet)};
}

} // namespace

float PixelsPerTile(glm::vec2 viewport, glm::vec2 view)
{
    // The less magnified axis decides. A 1920 × 1080 viewport over a 960 × 1080 view gives min(2,
    // 1) = 1.
    return std::min(viewport.x / view.x, viewport.y / view.y);
}

i32 OverviewLevel(float pixels_per_tile)
{
    // The comparison is negated so that NaN also returns level 0.
    if (!(pixels_per_tile < 1.0f)) return 0;
    // Zero or negative scales take the coarsest level.
    if (!(pixels_per_tile > 0.0f)) return LAST_LEVEL;
    // At 0.3 pixels per tile, 1/0.3 = 3.33, log2 gives 1.74 and the floor gives level 1. At 0.0001
    // the log is 13.3, which is clamped to 8.
    const float level = std::floor(std::log2(1.0f / pixels_per_tile));
    return level >= static_cast<float>(LAST_LEVEL) ? LAST_LEVEL : static_cast<i32>(level);
}

MapSheetImages ReadMapSheets(const FieldMap& map)
{
    return MapSheetImages{ReadSheet(map.GetTilesSheet()), ReadSheet(map.GetTileDecorationsSheet()),
                          ReadSheet(map.GetObjectDecorationsSheet()), ReadSheet(map.GetObstaclesSheet())};
}

MapOverview::MapOverview() = default;

MapOverview::~MapOverview()
{
    // No GL call is made for an overview that never uploaded anything.
    if (!m_textures.empty()) glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
}

void MapOverview::Build(const FieldMap& map)
{
    if (!m_textures.empty()) glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
    m_textures.clear();
    // Clearing m_started makes the Upload below take the new image's size and chunk grid.
    m_started = false;
    // The maximum chunk count uploads everything in one call. A tileless map bakes an empty image
    // with zero chunks, so nothing is uploaded.
    Upload(BakeOverview(map, ReadMapSheets(map)), std::numeric_limits<i32>::max());
}

bool MapOverview::Upload(const OverviewImage& image, i32 max_chunks)
{
    if (!m_started) {
        m_started = true;
        m_filled = false;
        // Level -1 matches no real level, so the first SetLevel after this applies the base level
        // to the new textures.
        m_level = -1;
        m_size = MapSize{image.width, image.height};
        m_chunks = AllChunks(m_size);
        m_textures.reserve(static_cast<std::size_t>(m_chunks.Count()));
    }
    const i32 columns = m_chunks.cx1 - m_chunks.cx0;
    // The next chunk is always index m_textures.size() in row-major order. With 3 columns, k = 4
    // is chunk (1, 1).
    for (i32 n = 0; n < max_chunks && static_cast<i32>(m_textures.size()) < m_chunks.Count(); ++n) {
        const i32 k = static_cast<i32>(m_textures.size());
        m_textures.push_back(
            UploadChunkTexture(ChunkTexels(image, k % columns, k / columns), OVERVIEW_CHUNK_TILES, LAST_LEVEL));
    }
    return static_cast<i32>(m_textures.size()) == m_chunks.Count();
}

u32 MapOverview::GetChunkTexture(i32 cx, i32 cy) const
{
    if (cx < m_chunks.cx0 || cx >= m_chunks.cx1 || cy < m_chunks.cy0 || cy >= m_chunks.cy1) return 0;
    return m_textures[static_cast<std::size_t>(cx + cy * (m_chunks.cx1 - m_chunks.cx0))];
}

void MapOverview::SetLevel(i32 level)
{
    // Rebinding every texture happens only when the zoom crosses a level, not every frame.
    if (level == m_level) return;
    m_level = level;
    // The sprite shader samples level 0 of what is bound; the base level picks which of the chunk's
    // levels that is.
    for (const u32 id : m_textures) {
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    }
    // Unbinding keeps later GL calls from changing the last chunk's texture.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void MapOverview::Draw(const Camera& camera, TileRect rect, SheetSpriteRenderer& renderer)
{
    SetLevel(OverviewLevel(PixelsPerTile(camera.GetViewport(), camera.GetViewSize())));
    const ChunkRange chunks = ChunksInView(m_size, rect);
    // m_filled is needed because the default m_drawn equals an empty range, which would otherwise
    // skip the first fill.
    if (!m_filled || chunks != m_drawn) {
        m_drawn = chunks;
        m_filled = true;
        m_quads.Fill(chunks, OVERVIEW_CHUNK_TILES, [&](i32 cx, i32 cy) { return GetChunkTexture(cx, cy); });
    }
    m_quads.Draw(camera.GetViewProjection(), OVERVIEW_CHUNK_TILES, renderer);
}
