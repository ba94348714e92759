// The ground's layers by where they lie, seen through the chunks they are laid in.
#include "Simulation/FieldSim/Server/Map/MapGroundLayers.h"

#include <gtest/gtest.h>

#include <vector>

#include "Simulation/FieldSim/Server/Map/MapGroundImage.h"

namespace {

u32 Opaque(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16 | 0xFF000000u; }

// Objects around the corner where four chunks meet, at every scale: each chunk shows the part of each
// sprite that reaches into it, over or under the others as the sprites cover one another. Every sprite
// edge lies on a half tile, so a half-tile cell is all one sprite's at any scale; a cell is read at a
// texel inside it.
TEST(MapGroundLayers, ObjectsAcrossChunkEdgesShowInEveryChunkTheyReachInTheirOrder)
{
    const u32 ground = Opaque(10, 120, 10);
    const u32 flat = Opaque(200, 200, 0);
    const u32 bush = Opaque(0, 0, 220);
    const u32 tree = Opaque(90, 60, 20);
    auto solid = [](i32 w, i32 h, u32 colour) { return SheetImage{w, h, 1, 1, std::vector<u32>(static_cast<size_t>(w * h), colour)}; };
    const MapSheetImages images{solid(4, 4, ground), solid(4, 4, flat), solid(4, 4, bush), solid(4, 8, tree)};
    for (const i32 t : {2, 4, 8, 16}) {
        const i32 chunk = GroundChunkTiles(t);
        const float c = static_cast<float>(chunk);
        const FieldMap map({0, 0}, 2 * chunk, 2 * chunk, std::vector<i32>(static_cast<size_t>(4 * chunk * chunk), 0),
                           {{{c, c - 1.0f}, 0}},                                    // flat: [c - 0.5, c + 0.5) x [c - 1.5, c - 0.5)
                           {{{c - 0.5f, c - 0.5f}, 0}, {{c + 0.5f, c + 0.5f}, 0}},  // bushes behind and before the tree
                           {{{c, c + 0.4f}, 0}},                                    // tree: [c - 0.5, c + 0.5) x [c - 1, c + 1)
                           nullptr, nullptr, nullptr, nullptr);
        const GroundSheets sheets(images, t);
        const GroundLayers layers(map);
        std::vector<std::vector<u32>> chunks;
        for (i32 k = 0; k < 4; ++k) chunks.push_back(GroundChunkTexels(map, layers, sheets, k % 2, k / 2));
        struct Cell {
            float dx, dy;  // the cell's corner, from the chunks' corner
            u32 colour;
        };
        const Cell cells[] = {
            {-0.5f, -1.5f, flat},   {0.0f, -1.5f, flat},   {-0.5f, -1.0f, tree},  {0.0f, -1.0f, tree},
            {-1.0f, -1.0f, bush},   {-1.0f, -0.5f, bush},  {-0.5f, -0.5f, tree},  {0.0f, -0.5f, tree},
            {-0.5f, 0.0f, tree},    {-0.5f, 0.5f, tree},   {0.0f, 0.0f, bush},    {0.5f, 0.5f, bush},
            {0.5f, -0.5f, ground},  {-1.0f, 0.0f, ground}, {-1.5f, -1.0f, ground}, {0.5f, -1.0f, ground},
        };
        for (const Cell& cell : cells) {
            const float x = c + cell.dx + 0.25f;
            const float y = c + cell.dy + 0.25f;
            const i32 cx = x < c ? 0 : 1;
            const i32 cy = y < c ? 0 : 1;
            const i32 i = static_cast<i32>((x - c * static_cast<float>(cx)) * static_cast<float>(t));
            const i32 j = static_cast<i32>((y - c * static_cast<float>(cy)) * static_cast<float>(t));
            EXPECT_EQ(chunks[static_cast<size_t>(cx + 2 * cy)][static_cast<size_t>(i + j * GROUND_CHUNK_TEXELS)], cell.colour)
                << t << " texels per tile, cell (" << cell.dx << ", " << cell.dy << ") from the corner, chunk " << cx << ", " << cy;
        }
    }
}

}  // namespace
