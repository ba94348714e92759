#pragma once
// The CPU queue and GPU buffers shared by QuadRenderer and SpriteBatchRenderer: rotated rectangles
// over a -1..1 quad (sizes are half extents), one instance attribute per buffer, up to 32768
// instances and 16 textures per draw. GL objects and the program are created by the first draw.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <vector>

#include "Engine/Types.h"
#include "Renderer/Shader.h"
#include "Renderer/TextureSlots.h"

class QuadBatch {
public:
    static constexpr u32 CAPACITY = 0x8000;

    // with_frames adds the seventh buffer (attribute 6, the frame index) of the sprite batch.
    QuadBatch(const char* vertex_path, const char* fragment_path, u32 base_texture, bool with_frames);
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    u32 Size() const { return static_cast<u32>(m_positions.size()); }
    bool IsFull() const { return Size() >= CAPACITY; }
    void Push(const glm::vec3& center, glm::vec2 half_size, float angle, u32 color, u32 slot, i32 frame);

    TextureSlots& Slots() { return m_slots; }
    const TextureSlots& Slots() const { return m_slots; }
    const std::vector<u32>& QueuedSlots() const { return m_slots_queue; }
    const std::vector<i32>& QueuedFrames() const { return m_frames; }

    // Timings of the last draw (milliseconds), for the sprite batch's statistics.
    struct Timings {
        float bind_texture = 0.0f;
        float update_vbo = 0.0f;
        float render_ms = 0.0f;
    };

    // Draws the queue with vp (infos: 16 grids, or null for plain quads), empties it and resets the
    // texture slots to the base texture. An empty queue still issues its (empty) draw call.
    void Draw(const glm::mat4& vp, const std::array<glm::ivec4, TextureSlots::MAX_SLOTS>* infos, Timings* timings);

private:
    void EnsureGL();
    void Clear();

    ShaderProgram m_program;
    bool m_with_frames;
    TextureSlots m_slots;

    std::vector<glm::vec3> m_positions;
    std::vector<glm::vec2> m_sizes;
    std::vector<float> m_angles;
    std::vector<u32> m_colors;
    std::vector<u32> m_slots_queue;  // uploaded as the bits of 32-bit integers
    std::vector<i32> m_frames;       // likewise

    u32 m_vao = 0;
    std::array<u32, 7> m_buffers{};  // quad, positions, sizes, angles, colours, slots, frames
    u32 m_white = 0;                 // bound in place of texture name 0, so "no texture" draws the colour
};
