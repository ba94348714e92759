/*
 * Owns the arrow shader program and the transparency flag; the shared DrawShapeInstances does the
 * drawing with them.
 */
#include "Renderer/ArrowRenderer.h"

#include "Renderer/ShapeDraw.h"

ArrowRenderer::ArrowRenderer(const char* vertex_path, const char* fragment_path)
    : m_program(vertex_path, fragment_path) {}

void ArrowRenderer::Draw(const glm::mat4& vp, const ArrowInstanceBuffer& buffer, glm::ivec2 screen_size, float dt,
                         u32 tick) {
    DrawShapeInstances(m_program.Get(), m_transparent, vp, buffer, screen_size, dt, tick);
}
