#pragma once
// GPU instance buffers that their owners fill through mapped memory (FillInstances.h) and the
// instanced renderers draw. GL objects are created on first use, so owners can be built (and
// their records tested) without a GL context.
//
// Sections: InstanceBuffer (shared head) · ArrowInstanceBuffer · CircleInstanceBuffer ·
//           SpriteInstanceBatch (adds 16 texture slots) · SpriteBatchList
#include <glm/vec4.hpp>

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "Engine/Types.h"
#include "Renderer/InstanceRecords.h"

class SpriteSheet;

class InstanceBuffer {
public:
    InstanceBuffer(const InstanceBuffer&) = delete;
    InstanceBuffer& operator=(const InstanceBuffer&) = delete;

    // Instances to draw.
    u32 GetCount() const { return m_count; }
    // Byte size of the instance storage; 0 until the first fill.
    u64 GetCapacity() const { return m_capacity; }
    u32 GetRecordSize() const { return m_record_size; }

    // Binds the vertex array (creating the GL objects on first use).
    void Bind() const;
    void Unbind() const;
    bool HasGLObjects() const { return m_vao != 0; }
    // The GL name of the instance storage (0 before first use).
    u32 GetInstanceBufferID() const { return m_instance_buffer; }

protected:
    InstanceBuffer(std::span<const InstanceAttribute> attributes, u32 record_size);
    ~InstanceBuffer();
    InstanceBuffer(InstanceBuffer&& other) noexcept;
    InstanceBuffer& operator=(InstanceBuffer&& other) noexcept;

    u32 m_count = 0;

private:
    friend class InstanceBufferFill;
    void EnsureGL() const;
    void Release();

    std::span<const InstanceAttribute> m_attributes;
    u32 m_record_size;
    u64 m_capacity = 0;
    mutable u32 m_vao = 0;
    mutable u32 m_quad_buffer = 0;
    mutable u32 m_instance_buffer = 0;
};

class ArrowInstanceBuffer : public InstanceBuffer {
public:
    using Record = ArrowInstance;
    ArrowInstanceBuffer() : InstanceBuffer(ARROW_ATTRIBUTES, sizeof(ArrowInstance)) {}
    // Nothing to draw until the next fill.
    void Clear() { m_count = 0; }
};

class CircleInstanceBuffer : public InstanceBuffer {
public:
    using Record = CircleInstance;
    CircleInstanceBuffer() : InstanceBuffer(CIRCLE_ATTRIBUTES, sizeof(CircleInstance)) {}
    void Clear() { m_count = 0; }
};

// What a batch needs to know of a sprite's sheet to give it a texture slot.
struct SpriteTexture {
    u32 texture = 0;
    i32 columns = 1;
    i32 rows = 1;
    i32 width = 1;
    i32 height = 1;

    static SpriteTexture Of(const SpriteSheet& sheet);
};

class SpriteInstanceBatch : public InstanceBuffer {
public:
    using Record = SpriteInstance;
    static constexpr u32 MAX_TEXTURES = 16;
    // AddTexture's answer when all 16 slots hold other textures.
    static constexpr u32 BATCH_FULL = 17;

    SpriteInstanceBatch();
    SpriteInstanceBatch(SpriteInstanceBatch&& other) noexcept;
    SpriteInstanceBatch& operator=(SpriteInstanceBatch&& other) noexcept;
    static std::unique_ptr<SpriteInstanceBatch> Create();

    // Texture 0 → slot 0 (untextured, nothing stored); a held texture → its slot; otherwise the next
    // free slot (1..16) with the sheet's grid; BATCH_FULL when all 16 are taken (nothing stored).
    u32 AddTexture(u32 texture, i32 columns, i32 rows, i32 width, i32 height);
    u32 AddTexture(const SpriteTexture& t) { return AddTexture(t.texture, t.columns, t.rows, t.width, t.height); }
    // Frees every slot; the grids stay until a slot is reused.
    void ClearTextures() { m_texture_count = 0; }
    void Clear() { m_count = 0; }

    u32 GetTextureCount() const { return m_texture_count; }
    // Slot s (1..16) is textures[s - 1], bound to texture unit s - 1.
    const std::array<u32, MAX_TEXTURES>& GetTextures() const { return m_textures; }
    // Per slot {columns, rows, width, height}; infos[0] = {1, 1, 1, 1} for the untextured slot.
    const std::array<glm::ivec4, MAX_TEXTURES + 1>& GetInfos() const { return m_infos; }

private:
    u32 m_texture_count = 0;
    std::array<u32, MAX_TEXTURES> m_textures{};
    std::array<glm::ivec4, MAX_TEXTURES + 1> m_infos{};
};

// Batches reused from frame to frame: a pass fills the leading `used` ones.
class SpriteBatchList {
public:
    static std::unique_ptr<SpriteBatchList> Create();

    u64 GetUsed() const { return m_used; }
    void SetUsed(u64 used) { m_used = used; }
    // Batch i, appended when the list is shorter; batches are never removed.
    SpriteInstanceBatch& Acquire(u64 index);
    std::vector<SpriteInstanceBatch>& GetBatches() { return m_batches; }
    const std::vector<SpriteInstanceBatch>& GetBatches() const { return m_batches; }

private:
    u64 m_used = 0;
    std::vector<SpriteInstanceBatch> m_batches;
};
