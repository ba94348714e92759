#pragma once
// Coloured or textured rotated rectangles, queued during the frame and drawn instanced by Render.
// A texture name of 0 draws as plain colour.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "Renderer/QuadBatch.h"

class QuadRenderer {
public:
    // The battle world passes "shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl" and the white
    // texture; the program and buffers are created by the first draw.
    QuadRenderer(const char* vertex_path, const char* fragment_path, u32 base_texture);

    // half_w/half_h: half extents; angle in radians about z; the base texture (slot 0).
    void AddQuad(const glm::vec3& center, float half_w, float half_h, float angle_rad, u32 color);
    // With a texture of its own: a 17th distinct texture draws the queue first.
    void AddQuad(const glm::vec3& center, float half_w, float half_h, float angle_rad, u32 color, u32 texture);
    // A width × height rectangle whose unrotated top-left corner is `corner`, rotated about that corner.
    void AddRotatedRect(const glm::vec3& corner, float width, float height, float angle_rad, u32 color);

    // Draws the queue with vp and empties it.
    void Render(const glm::mat4& vp);

    u32 GetQueuedCount() const { return m_batch.Size(); }
    u32 GetTextureCount() const { return m_batch.Slots().GetCount(); }
    // Slots of the queued quads, in order.
    const std::vector<u32>& GetQueuedSlots() const { return m_batch.QueuedSlots(); }

private:
    void Flush();

    QuadBatch m_batch;
    glm::mat4 m_vp{1.0f};
};
