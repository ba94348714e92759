#pragma once
// The field from a middle distance, where a tile covers from two to twenty-four pixels: ground chunks
// of a few texels per tile with the objects laid in (MapGroundImage.h), as many texels per tile as the
// largest power of two that a tile's pixels hold (up to the sheets' sixteen), so that each pixel costs
// about one texel. A chunk is baked when it first comes into view at its scale and kept while it may
// come back; those in view are drawn through one texture (MapGroundAtlas.h). As from afar, the soldiers
// are drawn over the objects: the chunks have no depth.
//
// Main thread, GL context current; nothing is created before the first Draw.
#include <optional>
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapGroundAtlas.h"
#include "Simulation/FieldSim/Server/Map/MapGroundImage.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

class Camera;

// From this many pixels per tile on, the tiles are drawn one by one: the closest views, where the
// soldiers stand among the trees in their depth order.
inline constexpr float TILE_BY_TILE_PIXELS_PER_TILE = 24.0f;

// Texels per tile of the ground chunks for a scale: the largest power of two not above pixels per
// tile, 2 at least and 16 (a sheet cell) at most.
i32 GroundTexelsPerTile(float pixels_per_tile);

class MapGround {
public:
    MapGround() = default;
    MapGround(const MapGround&) = delete;
    MapGround& operator=(const MapGround&) = delete;

    // Draws the chunks holding tiles of rect at the camera's scale, baking those not held yet. The
    // ground lies at the tiles' depth, behind everything else; without the depth test it covers what
    // was drawn before it.
    void Draw(const FieldMap& map, const Camera& camera, TileRect rect, bool depth_test);

    // Texels per tile of the chunks held (0 before the first draw), and how many are held.
    i32 GetTexelsPerTile() const { return m_texels_per_tile; }
    i32 GetChunkCount() const;

private:
    void SetScale(const FieldMap& map, i32 texels_per_tile);
    // Chunk (cx, cy)'s texels, baked on the first call (none outside the map's chunks).
    const std::vector<u32>& Chunk(const FieldMap& map, i32 cx, i32 cy);
    void DropChunksOutside(ChunkRange keep);

    MapSheetImages m_sheets;                // read back at the first draw, with the layers
    std::optional<GroundLayers> m_layers;   // none before the first draw
    i32 m_texels_per_tile = 0;
    std::optional<GroundSheets> m_blocks;  // for the scale in use (none before the first draw)
    ChunkRange m_all;                   // every chunk of the map at that scale
    std::vector<std::vector<u32>> m_chunks;  // chunk (cx, cy)'s texels at cx + cy × columns; none = not baked
    ChunkRange m_drawn;
    bool m_filled = false;
    MapGroundAtlas m_atlas;
};
