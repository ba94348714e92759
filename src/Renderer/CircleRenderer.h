#pragma once
// Draws a CircleInstanceBuffer in one instanced call. Opaque (the default): depth-tested with hard
// edges. Transparent: alpha-blended with smoothed edges, without depth test.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "Renderer/InstanceBuffers.h"
#include "Renderer/Shader.h"

class CircleRenderer {
public:
    // Owners pass "shaders/v2/CircleVertex.glsl" and "shaders/v2/CircleFragment.glsl"; the program
    // is compiled by the first Draw.
    CircleRenderer(const char* vertex_path, const char* fragment_path);
    CircleRenderer(const CircleRenderer&) = delete;
    CircleRenderer& operator=(const CircleRenderer&) = delete;

    void Draw(const glm::mat4& vp, const CircleInstanceBuffer& buffer, glm::ivec2 screen_size, float dt, u32 tick);

    bool IsTransparent() const { return m_transparent; }
    void SetTransparent(bool transparent) { m_transparent = transparent; }

private:
    ShaderProgram m_program;
    bool m_transparent = false;
};
