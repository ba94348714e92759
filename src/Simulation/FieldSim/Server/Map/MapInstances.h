#pragma once
// The sprite records of a battle map, built by plain functions so that they can be checked without a
// GL context; FieldMap::Draw writes them through the instance fill helper.
//
// Order and depth: tiles (row by row, z = -9900, behind everything), decoration tiles (z = 0, flat on
// the ground), obstacles and decoration objects (z = their y, so that whatever stands lower on the
// screen covers what stands higher, agents included).
#include <span>

#include "Engine/Types.h"
#include "Renderer/InstanceRecords.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"

class SpriteInstanceBatch;

// Texture slots of the map's four sheets within one batch.
struct MapSlots {
    u32 tiles = 0;
    u32 tile_decorations = 0;
    u32 object_decorations = 0;
    u32 obstacles = 0;
};

inline constexpr float MAP_TILE_DEPTH = -9900.0f;
inline constexpr float MAP_DECORATION_TILE_DEPTH = 0.0f;
inline constexpr u32 MAP_SPRITE_COLOR = 0xFFFFFFFFu;

// Registers the sheets in the order tiles, tile decorations, object decorations, obstacles (a sheet
// shared by two kinds gets one slot; a missing sheet gets the untextured slot 0).
MapSlots AddMapTextures(SpriteInstanceBatch& batch, const FieldMap& map);

// The number of records WriteMapInstances produces for rect: the tiles of rect that lie on the map,
// plus every object. Counted in 64 bits, so a view zoomed far out neither overflows nor asks for room
// it will not fill.
u64 CountMapInstances(const FieldMap& map, TileRect rect);

// Writes the records for rect into out, stopping when out is full; returns how many were written.
u64 WriteMapInstances(const FieldMap& map, TileRect rect, MapSlots slots, std::span<SpriteInstance> out);
