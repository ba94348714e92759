/*
 * Queues line segments on the CPU and draws them as GL_LINES from one dynamic buffer sized for
 * MAX_CAPACITY lines, which the first flush creates. AddLine flushes when the queue reaches the
 * threshold, using whatever matrix Render or SetMVP last stored; Render stores its matrix and
 * flushes.
 */
#include "Renderer/LineRenderer.h"

#include <glad/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

// The end is the start plus length along (cos, sin): start (1, 2, 5), angle π/2 and length 3 give
// about (1, 5, 0).
Line::Line(const glm::vec3& start_point, float angle_rad, float length, u32 color)
    : start{start_point, color},
      end{{start_point.x + length * std::cos(angle_rad), start_point.y + length * std::sin(angle_rad), 0.0f}, color} {}

LineRenderer::LineRenderer(const char* vertex_path, const char* fragment_path)
    : m_program(vertex_path, fragment_path) {}

LineRenderer::~LineRenderer() {
    // EnsureGL makes the buffer and the array together; the program is freed by ShaderProgram's
    // own destructor.
    if (m_vao == 0) return;
    glDeleteBuffers(1, &m_buffer);
    glDeleteVertexArrays(1, &m_vao);
}

// 0 becomes 1 and 40000 becomes 32768.
void LineRenderer::SetCapacity(u32 capacity) { m_capacity = std::clamp<u32>(capacity, 1, MAX_CAPACITY); }

void LineRenderer::AddLine(const Line& line) {
    m_queue.push_back(line);
    if (m_queue.size() >= m_capacity) Flush();
}

void LineRenderer::Render(const glm::mat4& mvp) {
    m_mvp = mvp;
    Flush();
}

void LineRenderer::EnsureGL() {
    if (m_vao != 0) return;
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(MAX_CAPACITY) * sizeof(Line), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // Each Line is two 16-byte vertices, so the buffer holds MAX_CAPACITY × 32 bytes.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex),
                          reinterpret_cast<const void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void LineRenderer::Flush() {
    EnsureGL();
    const u32 program = m_program.Get();
    glUseProgram(program);
    glBindVertexArray(m_vao);
    glEnable(GL_DEPTH_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, glm::value_ptr(m_mvp));
    // The buffer holds MAX_CAPACITY lines; a longer queue (threshold lowered meanwhile) goes in parts.
    size_t first = 0;
    // A do-while, so an empty queue still binds the program and issues a zero-vertex draw.
    do {
        const size_t n = std::min<size_t>(m_queue.size() - first, MAX_CAPACITY);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(Line)), m_queue.data() + first);
        // Two vertices per line.
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(2 * n));
        first += n;
    } while (first < m_queue.size());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    m_queue.clear();
}
