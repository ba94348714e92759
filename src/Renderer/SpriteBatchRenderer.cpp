/*
 * Queues sprites into a QuadBatch and keeps, for each texture slot, the grid of the sheet placed
 * there; Flush draws the queue and counts each flush as one draw call. AddSprite flushes on its
 * own when the queue is full or a new texture needs a slot, and those flushes use m_vp, the matrix
 * of the last Render (identity before the first).
 */
#include "Renderer/SpriteBatchRenderer.h"

#include <imgui.h>

#include "Engine/Assert.h"
#include "Renderer/SpriteSheet.h"

SpriteBatchRenderer::SpriteBatchRenderer(const char* vertex_path, const char* fragment_path, u32 base_texture)
    : m_batch(vertex_path, fragment_path, base_texture, true) {
    // Slots never given a sheet hold a 1 x 1 grid rather than zeros.
    m_infos.fill(glm::ivec4(1, 1, 1, 1));
}

void SpriteBatchRenderer::AddSprite(const glm::vec3& position, float width, float height, float rotation, u32 color,
                                    i32 frame, const SpriteSheet* sheet) {
    QM_ASSERT(sheet != nullptr && "got null sheet");
    if (m_batch.IsFull()) Flush();
    const u32 texture = sheet->GetID();
    if (m_batch.Slots().NeedsFlushFor(texture)) Flush();
    const bool is_new = !m_batch.Slots().Find(texture);
    const u32 slot = m_batch.Slots().Acquire(texture);
    // Only a texture that has just taken a slot writes its grid; a texture already in a slot keeps
    // the grid written when it arrived.
    if (is_new)
        m_infos[slot] = glm::ivec4(sheet->GetColumnCount(), sheet->GetRowCount(), sheet->GetWidth(), sheet->GetHeight());
    m_batch.Push(position, {width, height}, rotation, color, slot, frame);
}

void SpriteBatchRenderer::Render(const glm::mat4& vp) {
    m_vp = vp;
    Flush();
}

void SpriteBatchRenderer::Flush() {
    m_batch.Draw(m_vp, &m_infos, &m_timings);
    ++m_draw_calls;
}

void SpriteBatchRenderer::ResetStats() {
    m_timings = {};
    m_draw_calls = 0;
}

void SpriteBatchRenderer::DrawStats() const {
    ImGui::Text("bind_texture       : %fms", static_cast<double>(m_timings.bind_texture));
    ImGui::Text("update_vbo         : %fms", static_cast<double>(m_timings.update_vbo));
    ImGui::Text("render_ms          : %fms", static_cast<double>(m_timings.render_ms));
    ImGui::Text("Batch's dispatched : %i (Draw calls)", m_draw_calls);
}
