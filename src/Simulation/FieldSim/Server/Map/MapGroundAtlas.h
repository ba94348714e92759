#pragma once
// The ground chunks in view gathered into one texture and drawn as one quad over the field. Under a
// software rasteriser a texture and a quad per chunk cost about half as much again per pixel as one
// texture for the whole view (the ground fills the screen, so that cost is most of what the map adds
// to a frame).
//
// The texture is a grid of chunk-sized slots that wraps around both ways: chunk (cx, cy) lies in slot
// (cx mod columns, cy mod rows), so a pan uploads only the chunks that come into view, and the quad
// reads across the grid's edge through the texture's repeat. The grid grows to the most chunks a view
// has held across or down.
//
// It keeps sixteen bits a channel, each byte widened exactly (the picture is the same): the rasteriser
// fetches such texels one by one, where it gathers eight 32-bit texels in one instruction that costs
// more than the eight loads on the processors it has been measured on.
//
// Main thread, GL context current; nothing is created before the first Hold.
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Renderer/Shader.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

class MapGroundAtlas {
public:
    MapGroundAtlas();
    ~MapGroundAtlas();
    MapGroundAtlas(const MapGroundAtlas&) = delete;
    MapGroundAtlas& operator=(const MapGroundAtlas&) = delete;

    // Makes the slots hold the chunks of range, uploading those they do not hold yet from
    // texels(cx, cy): side × side texels (0xAABBGGRR), row by row; a chunk without them is left out.
    void Hold(ChunkRange range, i32 side, const std::function<const std::vector<u32>&(i32, i32)>& texels);
    // The slots hold nothing any more (the chunks were baked at another scale).
    void Forget();
    // One quad over the tiles of the held chunks that lie on a map of this size, each chunk
    // chunk_tiles a side, at the tiles' depth, where the depth test puts it behind everything else;
    // without the test it covers whatever was drawn before. Depth is never written.
    void Draw(const glm::mat4& vp, MapSize size, i32 chunk_tiles, bool depth_test);

private:
    void Grow(i32 columns, i32 rows);

    ShaderProgram m_program;
    u32 m_texture = 0;
    u32 m_vertex_array = 0;
    i32 m_side = 0;
    i32 m_columns = 0;
    i32 m_rows = 0;
    std::vector<glm::ivec2> m_held;  // the chunk in each slot, slot (i, j) at i + j × columns
    ChunkRange m_range;              // the chunks of the last Hold
};
