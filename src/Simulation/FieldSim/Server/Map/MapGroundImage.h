#pragma once
// The field as it looks between the overview's one texel per tile and the sprites themselves: a few
// texels per tile, each the mean of the part of a frame it stands for, the objects laid over the tiles
// in the order their sprites cover one another. Once a tile covers two pixels or more the overview's
// single texel shows it too coarsely, while a sprite per tile and per object sends hundreds of
// thousands of quads through a software rasteriser every frame; ground chunks of these texels
// (MapGround) cost about one texel per pixel instead.
//
// Plain functions over plain pixels, so the texels can be checked without a GL context. A frame is read
// as the sprite shader reads it (MapOverviewImage.h): its cell of the sheet's grid, texels clamped to
// the image, texels with alpha below one half not drawn, an untextured sheet white.
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapGroundLayers.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

// Every frame of a sheet shrunk to columns × rows texels: texel (i, j) of a frame is the mean of the
// drawn texels of the (i, j)-th part of its cell, drawn when at least half of that part is (0xAABBGGRR,
// transparent black otherwise). A frame past the grid reads as the shader reads it: the bottom row of
// the image in its column, so frames from columns × rows on repeat with the column.
class FrameBlocks {
public:
    FrameBlocks(const SheetImage& sheet, i32 columns, i32 rows);

    i32 Columns() const { return m_columns; }
    i32 Rows() const { return m_rows; }
    // columns × rows texels of frame f, row by row (a negative frame reads as frame 0).
    const u32* Frame(i32 frame) const;

private:
    i32 m_columns;
    i32 m_rows;
    i32 m_grid_frames;   // the sheet's columns × rows
    i32 m_grid_columns;
    std::vector<u32> m_pixels;  // frames 0 .. grid frames + grid columns - 1
};

// The four sheets of a map at texels per tile: tiles, decoration tiles and decoration objects a tile
// each, obstacles a tile wide and two high.
struct GroundSheets {
    GroundSheets(const MapSheetImages& sheets, i32 texels_per_tile);

    i32 texels_per_tile;
    FrameBlocks tiles;
    FrameBlocks tile_decorations;
    FrameBlocks object_decorations;
    FrameBlocks obstacles;
};

// Ground chunks are square, GROUND_CHUNK_TEXELS texels a side: GroundChunkTiles(texels_per_tile) tiles.
inline constexpr i32 GROUND_CHUNK_TEXELS = 512;
i32 GroundChunkTiles(i32 texels_per_tile);

// The texels of ground chunk (cx, cy), row by row: each tile's frame, then the layers that reach into
// the chunk in their order, a texel taking the sprite's texel whose part holds its centre; beyond the
// map's far edges transparent.
std::vector<u32> GroundChunkTexels(const FieldMap& map, const GroundLayers& layers,
                                   const GroundSheets& sheets, i32 cx, i32 cy);
