#pragma once
// The battle map seen from afar: once a tile covers less than two pixels, the field is drawn from its
// overview (MapOverviewImage.h), one texel per tile cut into chunk textures of 256 × 256 tiles, as one
// quad per chunk in view, instead of a sprite for every tile and object. A million tile sprites a frame
// under a software rasteriser took seconds; the chunks take about one fill of the screen.
//
// The overview is baked once per map: the sheets are read back from the GPU, averaged and laid out
// (on a worker thread when the map draws itself, MapOverviewBake.h), and the chunks uploaded with their
// coarser levels, so that a view zoomed out further still shows each pixel's average rather than one
// tile picked out of many. Each chunk is a sprite of a one-frame sheet, drawn by the renderer of
// sprites of one sheet.
//
// Main thread, GL context current; nothing is created before the first Build or Upload.
#include <glm/vec2.hpp>

#include <memory>
#include <vector>

#include "Engine/Types.h"
#include "Renderer/InstanceBuffers.h"
#include "Simulation/FieldSim/Server/Map/MapChunkQuads.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

class Camera;
class SheetSpriteRenderer;

// Below this many pixels per tile the map is drawn from its overview; from it on, from ground chunks
// (MapGround.h) or tile by tile.
inline constexpr float DETAIL_PIXELS_PER_TILE = 2.0f;

// Pixels a tile covers on the screen for a viewport (pixels) showing view (world units): the smaller of
// the two axes.
float PixelsPerTile(glm::vec2 viewport, glm::vec2 view);

// The level of the chunk textures to draw: 0 while a tile covers a pixel or more, then one level per
// halving, so that a texel stays about a pixel wide; at most the level of a single texel.
i32 OverviewLevel(float pixels_per_tile);

class MapOverview {
public:
    MapOverview();
    ~MapOverview();
    MapOverview(const MapOverview&) = delete;
    MapOverview& operator=(const MapOverview&) = delete;

    // Bakes the map's overview and uploads its chunks (nothing for a map without tiles).
    void Build(const FieldMap& map);
    // Uploads the next chunks of an overview baked beforehand (MapOverviewBake.h), at most max_chunks
    // of them, so that a large map's upload spreads over frames; true once every chunk is up. The same
    // image is passed until then; the first call takes its size.
    bool Upload(const OverviewImage& image, i32 max_chunks);
    // Draws the chunks holding tiles of rect, at the level for the camera's scale. The quads lie at the
    // tiles' depth, behind everything else.
    void Draw(const Camera& camera, TileRect rect, SheetSpriteRenderer& renderer);

    // The chunks of the last draw, and the level they were drawn at (-1 before the first draw).
    ChunkRange GetDrawnChunks() const { return m_drawn; }
    i32 GetLevel() const { return m_level; }
    // One record per chunk drawn, in the order of GetDrawnChunks (rows of chunks from the top).
    const SpriteInstanceBatch& GetQuads() const { return m_quads.GetQuads(); }
    // Chunk (cx, cy)'s texture name, 0 when there is none.
    u32 GetChunkTexture(i32 cx, i32 cy) const;

private:
    void SetLevel(i32 level);

    MapSize m_size;
    ChunkRange m_chunks;
    std::vector<u32> m_textures;  // chunk (cx, cy) at cx + cy × chunk columns
    MapChunkQuads m_quads;
    ChunkRange m_drawn;
    bool m_filled = false;
    bool m_started = false;  // whether an upload has taken its image's size
    i32 m_level = -1;
};

// Reads a map's four sheets back from the GPU as the overview needs them.
MapSheetImages ReadMapSheets(const FieldMap& map);
