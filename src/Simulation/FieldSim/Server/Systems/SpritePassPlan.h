#pragma once
// One pass of sprites planned on the CPU, then written to the GPU by WriteSpritePass: the instance
// records in draw order with their texture slots, cut into batches so that no batch needs more than
// its 16 texture slots. The plan decides everything a pass draws; the writer only copies it into
// mapped instance buffers. A plan is kept from frame to frame, so a steady pass allocates nothing.
#include <array>
#include <span>
#include <vector>

#include "Engine/Types.h"
#include "Renderer/FillInstances.h"
#include "Renderer/InstanceBuffers.h"

class SpritePassPlan {
public:
    struct Batch {
        u64 first = 0; // index of its first sprite in Sprites()
        u64 count = 0;
        u32 texture_count = 0;
        // Slot s (1..texture_count) holds textures[s - 1].
        std::array<SpriteTexture, SpriteInstanceBatch::MAX_TEXTURES> textures{};
    };

    // Plans up to `wanted` sprites taken from next(SpriteDraw&) -> bool (false: no more). Each sprite
    // gets the slot of its texture in the current batch; one whose texture would be the 17th starts
    // the next batch, where it takes slot 1.
    template <class Source>
    void Build(u64 wanted, Source&& next)
    {
        Clear();
        SpriteDraw draw;
        while (m_sprites.size() < wanted && next(draw)) Add(draw);
        CloseBatch();
    }

    void Clear();

    std::span<const SpriteInstance> Sprites() const { return m_sprites; }
    std::span<const Batch> Batches() const { return m_batches; }
    std::span<const SpriteInstance> SpritesOf(const Batch& batch) const
    {
        return Sprites().subspan(batch.first, batch.count);
    }

private:
    void Add(SpriteDraw& draw);
    void CloseBatch();

    std::vector<SpriteInstance> m_sprites;
    std::vector<Batch> m_batches;
    u64 m_batch_first = 0;
    // The open batch's slots, handed out by the batches' own rule (texture 0 is slot 0, a texture
    // already held keeps its slot). Only its slot table is used; it never touches OpenGL.
    SpriteInstanceBatch m_slots;
};

// Copies the plan into the list's leading batches (appending batches as needed), one fill per
// batch through mapped memory, and sets the list's used count. A batch whose buffer cannot be
// mapped ends the pass: the batches filled before it are drawn, the rest of the plan is not.
// Returns the number of sprites written. Main thread with a GL context (none for an empty plan).
u64 WriteSpritePass(const SpritePassPlan& plan, SpriteBatchList& list);
