/*
 * Owns the GL vertex array and buffers behind each instanced renderer's records: a shared static
 * quad at attribute 0 and one interleaved per-instance buffer whose layout comes from an attribute
 * table. GL names are made lazily by EnsureGL, reached through Bind, and moves hand them over so
 * only one object deletes them. SpriteInstanceBatch adds a table of up to 16 texture slots with
 * per-slot sheet grids. SpriteBatchList keeps a growing pool of such batches for reuse from frame
 * to frame.
 */
#include "Renderer/InstanceBuffers.h"

#include <glad/gl.h>

#include <utility>

#include "Renderer/SpriteSheet.h"

namespace {
// Two triangles over -0.5..0.5: instance sizes are full extents.
constexpr float FULL_EXTENT_QUAD[18] = {
    -0.5f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f,
    -0.5f, 0.5f, 0.0f, 0.5f, -0.5f, 0.0f, -0.5f, -0.5f, 0.0f,
};
}  // namespace

// The span only refers to the attribute table, so the table must outlive the buffer; the tables
// passed here are the static layouts of InstanceRecords.h.
InstanceBuffer::InstanceBuffer(std::span<const InstanceAttribute> attributes, u32 record_size)
    : m_attributes(attributes), m_record_size(record_size) {}

InstanceBuffer::~InstanceBuffer() { Release(); }

// The source's GL names and counts are zeroed, so its destructor's Release finds m_vao 0 and
// deletes nothing.
InstanceBuffer::InstanceBuffer(InstanceBuffer&& other) noexcept
    : m_count(std::exchange(other.m_count, 0)),
      m_attributes(other.m_attributes),
      m_record_size(other.m_record_size),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_vao(std::exchange(other.m_vao, 0)),
      m_quad_buffer(std::exchange(other.m_quad_buffer, 0)),
      m_instance_buffer(std::exchange(other.m_instance_buffer, 0)) {}

// Releases this object's own GL names before taking the source's; the self-check keeps a self-move
// from deleting the names it would keep.
InstanceBuffer& InstanceBuffer::operator=(InstanceBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        m_count = std::exchange(other.m_count, 0);
        m_attributes = other.m_attributes;
        m_record_size = other.m_record_size;
        m_capacity = std::exchange(other.m_capacity, 0);
        m_vao = std::exchange(other.m_vao, 0);
        m_quad_buffer = std::exchange(other.m_quad_buffer, 0);
        m_instance_buffer = std::exchange(other.m_instance_buffer, 0);
    }
    return *this;
}

void InstanceBuffer::Release() {
    // EnsureGL creates the three names together, so a zero vertex array means none exist.
    if (m_vao == 0) return;
    glDeleteBuffers(1, &m_quad_buffer);
    glDeleteBuffers(1, &m_instance_buffer);
    glDeleteVertexArrays(1, &m_vao);
    m_vao = m_quad_buffer = m_instance_buffer = 0;
}

// Const with mutable names, so Bind can create the objects on a const buffer.
void InstanceBuffer::EnsureGL() const {
    if (m_vao != 0) return;
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);

    glGenBuffers(1, &m_quad_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_quad_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof FULL_EXTENT_QUAD, FULL_EXTENT_QUAD, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Attribute 0 is the static per-vertex quad corner, 12 bytes per vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

    // Storage for one record until the first fill sizes it; the capacity stays 0 so that fill reallocates.
    glGenBuffers(1, &m_instance_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_instance_buffer);
    glBufferData(GL_ARRAY_BUFFER, m_record_size, nullptr, GL_DYNAMIC_DRAW);
    for (const InstanceAttribute& a : m_attributes) {
        glEnableVertexAttribArray(a.location);
        // Each record field is read at its offset with the record size as stride; for
        // SpriteInstance the stride is 44 and frame sits at byte 36. Divisor 1 advances the
        // attribute once per instance rather than once per vertex.
        glVertexAttribPointer(a.location, a.components, a.type, a.normalised ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(m_record_size),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(a.offset)));
        glVertexAttribDivisor(a.location, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void InstanceBuffer::Bind() const {
    EnsureGL();
    glBindVertexArray(m_vao);
}

void InstanceBuffer::Unbind() const { glBindVertexArray(0); }

SpriteTexture SpriteTexture::Of(const SpriteSheet& sheet) {
    return {sheet.GetID(), sheet.GetColumnCount(), sheet.GetRowCount(), sheet.GetWidth(), sheet.GetHeight()};
}

SpriteInstanceBatch::SpriteInstanceBatch() : InstanceBuffer(SPRITE_ATTRIBUTES, sizeof(SpriteInstance)) {
    // Slot 0 is the untextured slot; a 1×1 grid gives it a single frame.
    m_infos[0] = glm::ivec4(1, 1, 1, 1);
}

// The base moves the GL names; the texture table is copied and only the source's count is zeroed.
SpriteInstanceBatch::SpriteInstanceBatch(SpriteInstanceBatch&& other) noexcept
    : InstanceBuffer(std::move(other)),
      m_texture_count(std::exchange(other.m_texture_count, 0)),
      m_textures(other.m_textures),
      m_infos(other.m_infos) {}

SpriteInstanceBatch& SpriteInstanceBatch::operator=(SpriteInstanceBatch&& other) noexcept {
    if (this != &other) {
        InstanceBuffer::operator=(std::move(other));
        m_texture_count = std::exchange(other.m_texture_count, 0);
        m_textures = other.m_textures;
        m_infos = other.m_infos;
    }
    return *this;
}

std::unique_ptr<SpriteInstanceBatch> SpriteInstanceBatch::Create() { return std::make_unique<SpriteInstanceBatch>(); }

u32 SpriteInstanceBatch::AddTexture(u32 texture, i32 columns, i32 rows, i32 width, i32 height) {
    if (texture == 0) return 0;
    // A texture already held gets its existing slot back: adding name 7 to an empty batch stores
    // it at textures[0] and returns 1, and adding 7 again returns 1. Only the first
    // m_texture_count entries are searched, so names left behind by ClearTextures are ignored.
    for (u32 i = 0; i < m_texture_count; ++i) {
        if (m_textures[i] == texture) return i + 1;
    }
    // With 16 held, a 17th distinct name returns BATCH_FULL (17) and leaves the batch unchanged.
    if (m_texture_count >= MAX_TEXTURES) return BATCH_FULL;
    const u32 slot = m_texture_count + 1;
    m_textures[m_texture_count] = texture;
    m_infos[slot] = glm::ivec4(columns, rows, width, height);
    m_texture_count = slot;
    return slot;
}

std::unique_ptr<SpriteBatchList> SpriteBatchList::Create() { return std::make_unique<SpriteBatchList>(); }

SpriteInstanceBatch& SpriteBatchList::Acquire(u64 index) {
    while (m_batches.size() <= index) m_batches.emplace_back();
    return m_batches[index];
}
