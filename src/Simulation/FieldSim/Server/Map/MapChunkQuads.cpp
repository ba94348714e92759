#include "Simulation/FieldSim/Server/Map/MapChunkQuads.h"

#include <glad/gl.h>

#include <algorithm>

#include "Renderer/FillInstances.h"
#include "Renderer/SheetSpriteRenderer.h"
#include "Simulation/FieldSim/Server/Map/MapInstances.h"

void MapChunkQuads::Fill(ChunkRange range, i32 chunk_tiles, const std::function<u32(i32, i32)>& texture)
{
    m_textures.clear();
    const float c = static_cast<float>(chunk_tiles);
    FillInstances(m_quads, static_cast<u64>(std::max(range.Count(), 0)), [&](std::span<SpriteInstance> out) {
        u64 k = 0;
        for (i32 cy = range.cy0; cy < range.cy1; ++cy)
            for (i32 cx = range.cx0; cx < range.cx1 && k < out.size(); ++cx) {
                out[k++] = SpriteInstance{{static_cast<float>(cx) * c, static_cast<float>(cy) * c, MAP_TILE_DEPTH},
                                          {c * 0.5f, c * 0.5f}, {c, c}, 0.0f, MAP_SPRITE_COLOR, 0, 0};
                m_textures.push_back(texture(cx, cy));
            }
        return k;
    });
}

void MapChunkQuads::Draw(const glm::mat4& vp, i32 texels, SheetSpriteRenderer& renderer) const
{
    // The field lies behind everything drawn before or after it, so its depth is never needed: not
    // writing it spares the rasteriser a store for every pixel of the field.
    glDepthMask(GL_FALSE);
    const u32 count = std::min<u32>(m_quads.GetCount(), static_cast<u32>(m_textures.size()));
    for (u32 i = 0; i < count; ++i) renderer.Draw(vp, m_quads, SpriteTexture{m_textures[i], 1, 1, texels, texels}, i, 1);
    glDepthMask(GL_TRUE);
}
