/*
 * Wraps a frameless QuadBatch. Quads are queued with or without a texture, and the queue is drawn
 * early when it is full or out of texture slots, and in full on Render.
 */
#include "Renderer/QuadRenderer.h"

#include <cmath>

QuadRenderer::QuadRenderer(const char* vertex_path, const char* fragment_path, u32 base_texture)
    : m_batch(vertex_path, fragment_path, base_texture, false) {}

void QuadRenderer::AddQuad(const glm::vec3& center, float half_w, float half_h, float angle_rad, u32 color) {
    // An early flush uses the matrix of the previous Render, or identity before the first.
    if (m_batch.IsFull()) Flush();
    m_batch.Push(center, {half_w, half_h}, angle_rad, color, 0, 0);
}

void QuadRenderer::AddQuad(const glm::vec3& center, float half_w, float half_h, float angle_rad, u32 color,
                           u32 texture) {
    if (m_batch.IsFull()) Flush();
    // The slot is acquired only after any flush, so it indexes the batch the quad lands in.
    if (m_batch.Slots().NeedsFlushFor(texture)) Flush();
    const u32 slot = m_batch.Slots().Acquire(texture);
    m_batch.Push(center, {half_w, half_h}, angle_rad, color, slot, 0);
}

void QuadRenderer::AddRotatedRect(const glm::vec3& corner, float width, float height, float angle_rad, u32 color) {
    const float c = std::cos(angle_rad);
    const float s = std::sin(angle_rad);
    const float hx = width * 0.5f;
    const float hy = height * 0.5f;
    // The centre is the corner plus the rotated half extents: width 4, height 2 and angle π/2 give
    // corner + (−1, 2).
    const glm::vec3 center(corner.x + hx * c - hy * s, corner.y + hx * s + hy * c, corner.z);
    AddQuad(center, hx, hy, angle_rad, color);
}

void QuadRenderer::Render(const glm::mat4& vp) {
    m_vp = vp;
    Flush();
}

void QuadRenderer::Flush() { m_batch.Draw(m_vp, nullptr, nullptr); }
