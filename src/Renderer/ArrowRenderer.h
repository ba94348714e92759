#pragma once
// Draws an ArrowInstanceBuffer in one instanced call. Transparent (the default): alpha-blended on
// top of everything drawn before, without depth test. Opaque: depth-tested with hard edges.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Renderer/InstanceBuffers.h"
#include "Renderer/Shader.h"

class ArrowRenderer {
public:
    // Owners pass "shaders/v2/ArrowVertex.glsl" and "shaders/v2/ArrowFragment.glsl"; the program
    // is compiled by the first Draw.
    ArrowRenderer(const char* vertex_path, const char* fragment_path);
    ArrowRenderer(const ArrowRenderer&) = delete;
    ArrowRenderer& operator=(const ArrowRenderer&) = delete;

    // screen_size: the window in pixels. Every caller passes dt 0 and tick 0.
    void Draw(const glm::mat4& vp, const ArrowInstanceBuffer& buffer, glm::ivec2 screen_size, float dt, u32 tick);

    bool IsTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }

private:
    ShaderProgram m_program;
    bool m_transparent = true;
};
