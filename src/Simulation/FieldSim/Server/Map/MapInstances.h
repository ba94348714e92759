#pragma once
// The sprite records of a battle map, built by plain functions so that they can be checked without a
// GL context; FieldMap::Draw writes them through the instance fill helper.
//
// Order and depth: tiles (row by row, z = -9900, behind everything), decoration tiles (z = 0, flat on
// the ground), obstacles and decoration objects (z = their y, so that whatever stands lower on the
// screen covers what stands higher, agents included).
#include <span>

#include <glm/vec2.hpp>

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
// Trees and rocks stand two units tall with their foot near their point.
inline constexpr glm::vec2 OBSTACLE_OFFSET{0.0f, -0.4f};
inline constexpr glm::vec2 OBSTACLE_SIZE{1.0f, 2.0f};

// Registers the sheets in the order tiles, tile decorations, object decorations, obstacles (a sheet
// shared by two kinds gets one slot; a missing sheet gets the untextured slot 0).
MapSlots AddMapTextures(SpriteInstanceBatch& batch, const FieldMap& map);

// Whether an object at this point may show in a view whose tile rectangle is rect. No object sprite
// reaches further than 1.4 units from its point, and rect already holds a spare tile on every side, so
// an object left out could not have covered a pixel of the view: the picture is the same, without
// sending the whole map's objects through the renderer when only a corner of the field is in view.
bool ObjectMayShow(glm::vec2 position, TileRect rect);

// The number of tile records WriteMapInstances writes first for rect: the tiles of rect on the map.
u64 CountMapTiles(const FieldMap& map, TileRect rect);

// The number of records WriteMapInstances produces for rect: the tiles of rect that lie on the map,
// plus the objects that may show in it. Counted in 64 bits, so a view zoomed far out neither overflows
// nor asks for room it will not fill.
u64 CountMapInstances(const FieldMap& map, TileRect rect);

// Writes the records for rect into out, each list in its order, stopping when out is full; returns how
// many were written.
u64 WriteMapInstances(const FieldMap& map, TileRect rect, MapSlots slots, std::span<SpriteInstance> out);
