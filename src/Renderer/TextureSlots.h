#pragma once
// The 16 texture slots of a batch renderer's queue: slot i is bound to texture unit i, slot 0
// holds the renderer's base texture. A texture that finds no slot among 16 taken ones needs the
// queue drawn first; the slots then start again from the base texture.
#include <array>
#include <optional>

#include "Engine/Types.h"

class TextureSlots {
public:
    static constexpr u32 MAX_SLOTS = 16;

    explicit TextureSlots(u32 base_texture) { m_textures[0] = base_texture; }

    std::optional<u32> Find(u32 texture) const {
        for (u32 i = 0; i < m_count; ++i) {
            if (m_textures[i] == texture) return i;
        }
        return std::nullopt;
    }
    // True when `texture` has no slot and all 16 are taken: draw the queue, Reset, then Acquire.
    bool NeedsFlushFor(u32 texture) const { return !Find(texture) && m_count >= MAX_SLOTS; }
    // The slot of `texture`, taking the next free one when it has none (never call when NeedsFlushFor).
    u32 Acquire(u32 texture) {
        if (auto slot = Find(texture)) return *slot;
        const u32 slot = m_count++;
        m_textures[slot] = texture;
        return slot;
    }
    // Back to the base texture alone.
    void Reset() { m_count = 1; }

    u32 GetCount() const { return m_count; }
    const std::array<u32, MAX_SLOTS>& GetTextures() const { return m_textures; }

private:
    std::array<u32, MAX_SLOTS> m_textures{};
    u32 m_count = 1;
};
