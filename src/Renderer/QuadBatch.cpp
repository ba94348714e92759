/*
 * Collects rotated rectangles into one CPU vector per instance attribute and draws them in a
 * single instanced call of two triangles per instance. EnsureGL, reached from the first Draw,
 * makes the vertex array, the static quad buffer, one dynamic buffer per attribute sized for
 * CAPACITY instances, and a 1×1 white texture. Draw binds the queued textures, uploads each vector
 * to its buffer and draws. It then empties the queues and texture slots, so each Draw covers only
 * what was pushed since the previous one. Push does not check the capacity; callers test IsFull
 * before pushing.
 */
#include "Renderer/QuadBatch.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "Engine/ScopedTimer.h"

namespace {
// Two triangles over -1..1: instance sizes are half extents.
constexpr float HALF_EXTENT_QUAD[18] = {
    -1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f,
    -1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f,
};

// bytes_per_instance sizes each buffer as bytes × CAPACITY; positions take 12 × 32768 = 393216
// bytes.
struct Attribute {
    GLint components;
    GLenum type;
    GLboolean normalised;
    GLsizeiptr bytes_per_instance;
};
// Attributes 1..6: position, half size, angle, colour, slot, frame.
constexpr Attribute ATTRIBUTES[6] = {
    {3, GL_FLOAT, GL_FALSE, 12}, {2, GL_FLOAT, GL_FALSE, 8}, {1, GL_FLOAT, GL_FALSE, 4},
    {4, GL_UNSIGNED_BYTE, GL_TRUE, 4}, {1, GL_FLOAT, GL_FALSE, 4}, {1, GL_FLOAT, GL_FALSE, 4},
};

// Overwrites the start of the buffer with the whole vector, so the vector must hold no more than
// CAPACITY elements to fit the storage made in EnsureGL.
template <class T>
void Upload(u32 buffer, const std::vector<T>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data());
}
}  // namespace

QuadBatch::QuadBatch(const char* vertex_path, const char* fragment_path, u32 base_texture, bool with_frames)
    : m_program(vertex_path, fragment_path), m_with_frames(with_frames), m_slots(base_texture) {
    // Reserving the full capacity keeps pushes up to CAPACITY from reallocating.
    m_positions.reserve(CAPACITY);
    m_sizes.reserve(CAPACITY);
    m_angles.reserve(CAPACITY);
    m_colors.reserve(CAPACITY);
    m_slots_queue.reserve(CAPACITY);
    if (with_frames) m_frames.reserve(CAPACITY);
}

QuadBatch::~QuadBatch() {
    if (m_vao == 0) return;
    // Matches the count generated in EnsureGL: without frames the seventh name was never made.
    const GLsizei buffers = m_with_frames ? 7 : 6;
    glDeleteBuffers(buffers, m_buffers.data());
    glDeleteVertexArrays(1, &m_vao);
    glDeleteTextures(1, &m_white);
}

void QuadBatch::Push(const glm::vec3& center, glm::vec2 half_size, float angle, u32 color, u32 slot, i32 frame) {
    m_positions.push_back(center);
    m_sizes.push_back(half_size);
    m_angles.push_back(angle);
    m_colors.push_back(color);
    m_slots_queue.push_back(slot);
    if (m_with_frames) m_frames.push_back(frame);
}

void QuadBatch::EnsureGL() {
    if (m_vao != 0) return;
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    const GLsizei buffers = m_with_frames ? 7 : 6;
    glGenBuffers(buffers, m_buffers.data());

    glBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof HALF_EXTENT_QUAD, HALF_EXTENT_QUAD, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

    // Buffer i feeds attribute i from ATTRIBUTES[i - 1]; without frames the loop stops at 5, so
    // attribute 6 stays disabled. Stride 0 means tightly packed, one element per instance under
    // divisor 1.
    for (GLsizei i = 1; i < buffers; ++i) {
        const Attribute& a = ATTRIBUTES[i - 1];
        glBindBuffer(GL_ARRAY_BUFFER, m_buffers[static_cast<size_t>(i)]);
        glBufferData(GL_ARRAY_BUFFER, a.bytes_per_instance * CAPACITY, nullptr, GL_DYNAMIC_DRAW);
        const GLuint location = static_cast<GLuint>(i);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, a.components, a.type, a.normalised, 0, nullptr);
        glVertexAttribDivisor(location, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // All four bytes are 255, so sampling it gives opaque white and the instance colour passes
    // through unchanged.
    const u32 white = 0xFFFFFFFFu;
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Level 0 only, so the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void QuadBatch::Draw(const glm::mat4& vp, const std::array<glm::ivec4, TextureSlots::MAX_SLOTS>* infos,
                     Timings* timings) {
    Timings local;
    // A null timings pointer writes into a discarded local, so the timers need no null checks.
    Timings& t = timings ? *timings : local;
    {
        ScopedTimer whole(&t.render_ms);
        EnsureGL();
        const u32 program = m_program.Get();
        glUseProgram(program);
        glEnable(GL_DEPTH_TEST);
        glUniformMatrix4fv(glGetUniformLocation(program, "VP"), 1, GL_FALSE, glm::value_ptr(vp));
        {
            ScopedTimer bind(&t.bind_texture);
            const auto& textures = m_slots.GetTextures();
            for (u32 i = 0; i < m_slots.GetCount(); ++i) {
                glActiveTexture(GL_TEXTURE0 + i);
                // A slot holding texture name 0 gets the white texture on its unit.
                glBindTexture(GL_TEXTURE_2D, textures[i] != 0 ? textures[i] : m_white);
            }
            glActiveTexture(GL_TEXTURE0);
            static constexpr std::array<GLint, 16> UNITS{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
            // Each of the 16 sampler uniforms points at its own unit, even units with nothing
            // bound for this draw.
            glUniform1iv(glGetUniformLocation(program, "texture_array"), 16, UNITS.data());
            // Only callers with sheet grids pass infos; QuadRenderer passes null and leaves the
            // uniform untouched.
            if (infos)
                glUniform4iv(glGetUniformLocation(program, "infos"), TextureSlots::MAX_SLOTS,
                             glm::value_ptr((*infos)[0]));
        }
        {
            ScopedTimer upload(&t.update_vbo);
            Upload(m_buffers[1], m_positions);
            Upload(m_buffers[2], m_sizes);
            Upload(m_buffers[3], m_angles);
            Upload(m_buffers[4], m_colors);
            Upload(m_buffers[5], m_slots_queue);
            if (m_with_frames) Upload(m_buffers[6], m_frames);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
        glBindVertexArray(m_vao);
        // Six vertices per instance from the static quad, Size() instances.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(Size()));
        glBindVertexArray(0);
        glUseProgram(0);
    }
    // Clearing after the timed block keeps the reset out of render_ms.
    Clear();
}

void QuadBatch::Clear() {
    m_positions.clear();
    m_sizes.clear();
    m_angles.clear();
    m_colors.clear();
    m_slots_queue.clear();
    // Cleared whatever m_with_frames is; without frames the vector stays empty anyway.
    m_frames.clear();
    m_slots.Reset();
}
