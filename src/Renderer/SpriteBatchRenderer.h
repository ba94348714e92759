#pragma once
// Sprite-sheet frames queued during the frame and drawn instanced by Render: up to 32768 sprites
// and 16 sheets per draw call.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>

#include "Renderer/QuadBatch.h"

class SpriteSheet;

class SpriteBatchRenderer {
public:
    // The battle world passes "shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl" and 0;
    // the program and buffers are created by the first draw.
    SpriteBatchRenderer(const char* vertex_path, const char* fragment_path, u32 base_texture);

    // width/height: half extents; frame within the sheet. A 17th distinct sheet texture, or a full
    // queue, draws the queue first (one draw call).
    void AddSprite(const glm::vec3& position, float width, float height, float rotation, u32 color, i32 frame,
                   const SpriteSheet* sheet);

    // Draws the queue with vp, empties it and counts one draw call.
    void Render(const glm::mat4& vp);

    void ResetStats();
    // GUI text lines with the last timings and the draw-call count.
    void DrawStats() const;

    i32 GetDrawCalls() const { return m_draw_calls; }
    u32 GetQueuedCount() const { return m_batch.Size(); }
    u32 GetTextureCount() const { return m_batch.Slots().GetCount(); }
    const std::vector<u32>& GetQueuedSlots() const { return m_batch.QueuedSlots(); }
    const std::vector<i32>& GetQueuedFrames() const { return m_batch.QueuedFrames(); }
    const std::array<glm::ivec4, TextureSlots::MAX_SLOTS>& GetInfos() const { return m_infos; }

private:
    void Flush();

    QuadBatch m_batch;
    glm::mat4 m_vp{1.0f};
    std::array<glm::ivec4, TextureSlots::MAX_SLOTS> m_infos{};
    QuadBatch::Timings m_timings;
    i32 m_draw_calls = 0;
};
