/*
 * The GL side of the fill protocol. Begin sizes and maps the buffer's storage, the caller writes
 * records into it, and End sets the count and unmaps.
 */
#include "Renderer/FillInstances.h"

#include <glad/gl.h>

#include "Engine/Log.h"

u64 InstanceStorageSize(u64 capacity, u64 need) {
    // With capacity 1000, a need of 1200 gives 1200, a need of 600 keeps 1000, and a need of 400
    // (below 500) shrinks it to 400.
    if (capacity < need || need < capacity / 2) return need;
    return capacity;
}

void* InstanceBufferFill::Begin(InstanceBuffer& buffer, u64 wanted) {
    if (wanted == 0) {
        buffer.m_count = 0;
        return nullptr;
    }
    buffer.EnsureGL();
    glBindBuffer(GL_ARRAY_BUFFER, buffer.m_instance_buffer);
    const u64 need = wanted * buffer.m_record_size;
    const u64 storage = InstanceStorageSize(buffer.m_capacity, need);
    if (storage != buffer.m_capacity) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(storage), nullptr, GL_DYNAMIC_DRAW);
        buffer.m_capacity = storage;
    }
    // Zeroed before mapping so that if the map fails, the count stays 0 and nothing is drawn.
    buffer.m_count = 0;
    return glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(buffer.m_capacity),
                            GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
}

void InstanceBufferFill::End(InstanceBuffer& buffer, bool mapped, u32 written) {
    if (mapped) {
        buffer.m_count = written;
        if (glUnmapBuffer(GL_ARRAY_BUFFER) == GL_FALSE) Log("ENGINE DEBUG: glUnmapBuffer returned GL_FALSE!\n");
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}
