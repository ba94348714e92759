#pragma once
// Draws sprite batches, one instanced call per batch, depth-tested, without blending (the shader
// discards texels whose alpha is below one half).
#include <glm/mat4x4.hpp>

#include "Renderer/InstanceBuffers.h"
#include "Renderer/Shader.h"

class SpriteRenderer {
public:
    // Owners pass "shaders/v2/SpriteVertex.glsl" and "shaders/v2/SpriteFragment.glsl"; the program
    // is compiled by the first Draw.
    SpriteRenderer(const char* vertex_path, const char* fragment_path);
    SpriteRenderer(const SpriteRenderer&) = delete;
    SpriteRenderer& operator=(const SpriteRenderer&) = delete;
    SpriteRenderer(SpriteRenderer&&) noexcept = default;
    SpriteRenderer& operator=(SpriteRenderer&&) noexcept = default;

    void Draw(const glm::mat4& vp, const SpriteInstanceBatch& batch, float dt, u32 tick);
    // Draws records [first, first + count) of the batch only.
    void Draw(const glm::mat4& vp, const SpriteInstanceBatch& batch, u32 first, u32 count, float dt, u32 tick);
    // Draws the list's first `used` batches in order.
    void Draw(const glm::mat4& vp, const SpriteBatchList& batches, float dt, u32 tick);

private:
    void Begin(const glm::mat4& vp, float dt, u32 tick);
    void DrawBatch(const SpriteInstanceBatch& batch, u32 first, u32 count);
    void End();

    ShaderProgram m_program;
};
