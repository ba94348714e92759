#pragma once
// Draws sprite instances that all show frames of one sheet: the records of a sprite batch (or a part
// of them), depth-tested, without blending, with a program that samples that one texture. The picture
// is the sprite renderer's for the same records, at a fraction of the cost per pixel under a software
// rasteriser, which pays for the sprite shader's choice among sixteen slots on every pixel. The battle
// map draws its tiles and its overview's chunks with it.
#include <glm/mat4x4.hpp>

#include "Renderer/InstanceBuffers.h"
#include "Renderer/Shader.h"

class SheetSpriteRenderer {
public:
    // Owners pass "shaders/v2/SheetSpriteVertex.glsl" and "shaders/v2/SheetSpriteFragment.glsl"; the
    // program is compiled by the first Draw.
    SheetSpriteRenderer(const char* vertex_path, const char* fragment_path);

    // Draws records [first, first + count) of the batch, every one with the sheet's texture and grid
    // (their slots are not read). A sheet without a texture draws nothing.
    void Draw(const glm::mat4& vp, const SpriteInstanceBatch& batch, const SpriteTexture& sheet, u32 first, u32 count);

private:
    ShaderProgram m_program;
};
