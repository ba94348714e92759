#pragma once
// Coloured line segments queued during the frame and drawn by Render (or when the queue reaches
// the flush threshold) in one call.
#include <glm/mat4x4.hpp>

#include <vector>

#include "Renderer/Line.h"
#include "Renderer/Shader.h"

class LineRenderer {
public:
    // Lines the GPU buffer holds; the flush threshold never exceeds it.
    static constexpr u32 MAX_CAPACITY = 0x8000;

    // Owners pass "shaders/line_vertex.glsl" and "shaders/line_fragment.glsl"; the program and the
    // buffer are created by the first draw.
    LineRenderer(const char* vertex_path, const char* fragment_path);
    ~LineRenderer();
    LineRenderer(const LineRenderer&) = delete;
    LineRenderer& operator=(const LineRenderer&) = delete;

    // Queues a line; a queue that reaches the threshold is drawn at once with the last matrix.
    void AddLine(const Line& line);
    // Draws the queue with mvp and empties it.
    void Render(const glm::mat4& mvp);

    u32 GetCapacity() const { return m_capacity; }
    // Clamped to 1..MAX_CAPACITY.
    void SetCapacity(u32 capacity);
    void SetMVP(const glm::mat4& mvp) { m_mvp = mvp; }
    // Empties the queue without drawing.
    void ClearQueue() { m_queue.clear(); }
    u64 GetQueuedCount() const { return m_queue.size(); }

private:
    void EnsureGL();
    void Flush();

    ShaderProgram m_program;
    u32 m_capacity = MAX_CAPACITY;
    std::vector<Line> m_queue;
    glm::mat4 m_mvp{1.0f};
    u32 m_vao = 0;
    u32 m_buffer = 0;
};
