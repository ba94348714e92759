#pragma once
// The pool of sound objects addressed by u32 ids. An id is live while its slot holds a sound; released
// ids are handed out again last-in first-out. Generic over the sound object so that the pool's
// bookkeeping does not need a mixing engine.
#include <memory>
#include <vector>

#include "Engine/Assert.h"
#include "Engine/Types.h"

template <class SoundT>
class SoundsContainer {
public:
    // Storage for one new, not yet initialised sound; the caller loads it. Reuses the last released id.
    u32 Alloc() {
        auto storage = std::make_unique<SoundT>();
        if (m_free_ids.empty()) {
            const u32 id = static_cast<u32>(m_sounds.size());
            m_sounds.push_back(std::move(storage));
            return id;
        }
        const u32 id = m_free_ids.back();
        m_free_ids.pop_back();
        QM_ASSERT((m_sounds[static_cast<u32>(id)] == nullptr) && "leaked sound");
        m_sounds[id] = std::move(storage);
        return id;
    }

    SoundT* Get(u32 id) const {
        QM_ASSERT(static_cast<u32>(id) < m_sounds.size() && "out of range sound id");
        SoundT* sound = m_sounds[id].get();
        QM_ASSERT(sound != nullptr && "invalid sound id");
        return sound;
    }

    // Releases the id and destroys its sound (which stops and unloads it).
    void Free(u32 id) {
        QM_ASSERT(id < m_sounds.size() && "out of range sound id");
        QM_ASSERT((m_sounds[id] != nullptr) && "invalid sound id");
        m_free_ids.push_back(id);
        m_sounds[id].reset();
    }

    // Live sounds.
    u64 Count() const { return m_sounds.size() - m_free_ids.size(); }

    // Destroys every sound and forgets every id: the next Alloc returns 0.
    void Clear() {
        for (auto& sound : m_sounds) sound.reset();
        m_sounds.clear();
        m_free_ids.clear();
    }

    // Calls fn(SoundT&) for every live sound, in id order.
    template <class Fn>
    void ForEach(Fn&& fn) {
        for (auto& sound : m_sounds)
            if (sound) fn(*sound);
    }

private:
    std::vector<u32> m_free_ids;
    std::vector<std::unique_ptr<SoundT>> m_sounds;
};
