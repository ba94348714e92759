#pragma once
// A map's objects as the ground chunks lay them (MapGroundImage.h), listed by where they lie. A chunk
// holds a few thousand of the millions a large field may have; sorting them all into one order and
// walking the whole list for every chunk made the first frame from a middle distance wait seconds on
// such a field. Here each object is only listed in the squares of the field its sprite touches (a
// count, then a fill, without sorting), and a chunk puts in order just the few listed in its squares.
//
// The objects are read where the map keeps them (MapLists): the map must outlive its layers, as it
// does the MapGround that holds them.
#include <cstddef>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

// An object sprite as the ground lays it: its top-left corner on the field and its frame.
struct GroundLayer {
    enum Kind : u8 { DECORATION_TILE, OBSTACLE, DECORATION_OBJECT };
    glm::vec2 corner;
    u32 frame;
    Kind kind;
};

class GroundLayers {
public:
    // Lists the map's objects by square: two walks over its three lists (none for a map without tiles).
    explicit GroundLayers(const FieldMap& map);

    // The layers whose sprites may reach into the tiles of area, in the order the ground lays them: the
    // one a sprite covers first, so that the one drawn over it in the sprite picture is laid over it
    // (decoration tiles flat beneath the standing objects, those by their y; between equal depths the
    // record drawn first is seen, so laid last). A few beside the area may come too; none that reaches
    // into it is missing.
    std::vector<GroundLayer> Within(TileRect area) const;

private:
    // A square of BUCKET_TILES tiles a side: every chunk's side is a multiple of it, so a chunk reads
    // whole squares, and a square holds a few hundred objects on the most crowded fields.
    static constexpr i32 BUCKET_TILES = 32;

    // Object i of the three lists taken one after another in the order of the map's records
    // (decoration tiles, obstacles, decoration objects), which decides between equal depths.
    GroundLayer Layer(std::size_t i) const;
    float Depth(std::size_t i) const;
    // The square holding field coordinate v along an axis of count squares (outside the field: the
    // nearest square).
    static i32 BucketOf(float v, i32 count);
    // Calls visit(square) for each square layer's sprite touches.
    template <class Visit>
    void ForEachBucket(const GroundLayer& layer, Visit&& visit) const;

    MapLists m_lists;
    i32 m_columns = 1;
    i32 m_rows = 1;
    // Square (bx, by) lists, in record order, the objects whose sprites touch it, at
    // m_listed[m_starts[b] .. m_starts[b + 1]), b = bx + by × columns.
    std::vector<std::size_t> m_starts;
    std::vector<u32> m_listed;
};
