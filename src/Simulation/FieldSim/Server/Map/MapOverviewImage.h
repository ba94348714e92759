#pragma once
// The map as it looks from afar, one texel per tile: what the tile sprites and the objects standing on
// them average to over each tile. Seen from a distance where a tile covers less than two pixels, the
// field is drawn from this image (MapOverview) instead of a sprite per tile and per object.
//
// Plain functions over plain pixels, so the image can be checked without a GL context. They read a
// sheet as the sprite shader does: a frame's cell of the sheet's grid, texels clamped to the edge of
// the image (a frame past the grid reads the edge), texels with alpha below one half not drawn, and an
// untextured sheet drawn white.
#include <glm/vec3.hpp>

#include <atomic>
#include <span>
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"

// A sheet's pixels as the GPU holds them: RGBA bytes in memory order (0xAABBGGRR words), row 0 at the
// top. No pixels: the sheet has no texture and its sprites are drawn untextured (white).
struct SheetImage {
    i32 width = 0;
    i32 height = 0;
    i32 columns = 1;
    i32 rows = 1;
    std::vector<u32> pixels;
};

// The sprite shader drops texels whose alpha is below one half: 127 of 255 is dropped, 128 drawn.
inline constexpr u32 DRAWN_ALPHA = 128;

// Channel c (0 red, 1 green, 2 blue, 3 alpha) of a 0xAABBGGRR texel.
inline u32 TexelChannel(u32 texel, int c) { return (texel >> (8 * c)) & 0xFFu; }

// The images of a map's four sheets.
struct MapSheetImages {
    SheetImage tiles;
    SheetImage tile_decorations;
    SheetImage object_decorations;
    SheetImage obstacles;
};

// What one frame of a sheet shows on average.
struct FrameLook {
    glm::vec3 colour{255.0f};  // mean of the drawn texels, 0..255 per channel
    float coverage = 1.0f;     // share of the frame's texels that are drawn
};

FrameLook LookOfFrame(const SheetImage& sheet, i32 frame);

// width × height texels (0xAABBGGRR), tile (x, y) at x + y × width.
struct OverviewImage {
    i32 width = 0;
    i32 height = 0;
    std::vector<u32> texels;
};

// What the bake reads of a map. The lists are viewed where the map keeps them, and a map moved to
// another object keeps them there, so a bake running on a worker thread may outlive the object it
// started from as long as the map itself lives.
struct MapLists {
    MapSize size;
    std::span<const i32> tiles;
    std::span<const MapObject> decoration_tiles;
    std::span<const MapObject> obstacles;
    std::span<const MapObject> decoration_objects;

    // Empty for a map without tiles.
    static MapLists Of(const FieldMap& map);
};

// Each tile's texel: its tile frame's look, then the decoration tiles, obstacles and decoration objects
// laid over it in the order they cover one another, each weighted by the share of the tile its sprite
// covers and by its frame's coverage. A texel that ends up less than half covered is transparent (not
// drawn), like the texels it stands for. A map without tiles gives an empty image.
// Once stop reads true the bake gives up and returns an empty image.
OverviewImage BakeOverview(const MapLists& map, const MapSheetImages& sheets, const std::atomic<bool>& stop);
OverviewImage BakeOverview(const FieldMap& map, const MapSheetImages& sheets);

// The overview is cut into square chunks of CHUNK_TILES tiles, one texture each, so that only the
// chunks in view are drawn and no texture outgrows what a GPU takes.
inline constexpr i32 OVERVIEW_CHUNK_TILES = 256;

// Chunks cx0 <= cx < cx1, cy0 <= cy < cy1.
struct ChunkRange {
    i32 cx0 = 0;
    i32 cx1 = 0;
    i32 cy0 = 0;
    i32 cy1 = 0;

    i32 Count() const { return (cx1 - cx0) * (cy1 - cy0); }
    bool operator==(const ChunkRange&) const = default;
};

// Chunks of a map of this size (all of them), chunks of chunk_tiles² tiles.
ChunkRange AllChunks(MapSize size, i32 chunk_tiles = OVERVIEW_CHUNK_TILES);
// The chunks holding any tile of rect that lies on the map.
ChunkRange ChunksInView(MapSize size, TileRect rect, i32 chunk_tiles = OVERVIEW_CHUNK_TILES);

// The OVERVIEW_CHUNK_TILES² texels of chunk (cx, cy), row by row; beyond the map's far edges they are
// transparent.
std::vector<u32> ChunkTexels(const OverviewImage& image, i32 cx, i32 cy);
