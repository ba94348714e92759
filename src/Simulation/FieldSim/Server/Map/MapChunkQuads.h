#pragma once
// The quads through which the overview's baked chunks reach the screen: one sprite per chunk in view,
// spanning exactly its tiles so that neighbouring chunks meet on shared edges, each drawn with its own
// texture as a one-frame sheet. Main thread, GL context current.
#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>

#include "Engine/Types.h"
#include "Renderer/InstanceBuffers.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"

class SheetSpriteRenderer;

// A chunk's texture: side × side texels (0xAABBGGRR, row by row), nearest filtering so that each texel
// keeps one tile's (or one part's) colour, clamped at its edges so that neighbouring chunks meet
// without a seam; with its coarser levels up to last_level generated (0: level 0 alone).
u32 UploadChunkTexture(const std::vector<u32>& texels, i32 side, i32 last_level);

class MapChunkQuads {
public:
    // One record per chunk of range, rows of chunks from the top, chunk (cx, cy) covering tiles
    // [cx × chunk_tiles, (cx + 1) × chunk_tiles) and likewise in y, textured by texture(cx, cy).
    void Fill(ChunkRange range, i32 chunk_tiles, const std::function<u32(i32, i32)>& texture);
    // The quads at the tiles' depth, each texture being texels × texels.
    void Draw(const glm::mat4& vp, i32 texels, SheetSpriteRenderer& renderer) const;

    const SpriteInstanceBatch& GetQuads() const { return m_quads; }

private:
    SpriteInstanceBatch m_quads;
    std::vector<u32> m_textures;  // the texture of each record
};
