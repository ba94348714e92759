/*
 * Lays one quad per ground chunk of a range, each with its own texture, and draws them through the
 * sheet renderer. UploadChunkTexture turns a square list of packed RGBA texels into a GL texture,
 * optionally mipmapped. Fill must run before Draw, since it records the textures in the same order
 * as the quads.
 */
#include "Simulation/FieldSim/Server/Map/MapChunkQuads.h"

#include <glad/gl.h>

#include <algorithm>

#include "Renderer/FillInstances.h"
#include "Renderer/SheetSpriteRenderer.h"
#include "Simulation/FieldSim/Server/Map/MapInstances.h"

u32 UploadChunkTexture(const std::vector<u32>& texels, i32 side, i32 last_level)
{
    u32 id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Each texel is one u32, so every row is a multiple of 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    if (last_level > 0) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last_level);
    glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

void MapChunkQuads::Fill(ChunkRange range, i32 chunk_tiles, const std::function<u32(i32, i32)>& texture)
{
    m_textures.clear();
    const float c = static_cast<float>(chunk_tiles);
    // A range with a negative count is filled as empty.
    FillInstances(m_quads, static_cast<u64>(std::max(range.Count(), 0)), [&](std::span<SpriteInstance> out) {
        u64 k = 0;
        for (i32 cy = range.cy0; cy < range.cy1; ++cy)
            for (i32 cx = range.cx0; cx < range.cx1 && k < out.size(); ++cx) {
                // Example: chunk_tiles 32 and chunk (2, 1) give a 32 × 32 quad at (64, 32).
                out[k++] = SpriteInstance{{static_cast<float>(cx) * c, static_cast<float>(cy) * c, MAP_TILE_DEPTH},
                                          {c * 0.5f, c * 0.5f}, {c, c}, 0.0f, MAP_SPRITE_COLOR, 0, 0};
                // The texture is fetched once per written quad, so m_textures[i] belongs to quad
                // i.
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
    // Taking the smaller count keeps a mismatch between the quads and the textures from reading
    // past either one.
    const u32 count = std::min<u32>(m_quads.GetCount(), static_cast<u32>(m_textures.size()));
    // One draw per quad, since each chunk binds its own texture.
    for (u32 i = 0; i < count; ++i) renderer.Draw(vp, m_quads, SpriteTexture{m_textures[i], 1, 1, texels, texels}, i, 1);
    glDepthMask(GL_TRUE);
}
