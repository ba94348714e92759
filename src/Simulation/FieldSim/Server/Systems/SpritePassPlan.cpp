/*
 * Plans a sprite pass on the CPU: each draw gets a texture slot from a scratch slot table, and the
 * instance list is cut into a batch whenever that table fills. WriteSpritePass then copies each
 * planned batch into the list through one mapped fill.
 */
#include "Simulation/FieldSim/Server/Systems/SpritePassPlan.h"

#include <algorithm>

#include "Engine/Assert.h"

void SpritePassPlan::Clear()
{
    m_sprites.clear();
    m_batches.clear();
    m_batch_first = 0;
    m_slots.ClearTextures();
}

void SpritePassPlan::Add(SpriteDraw& draw)
{
    u32 slot = m_slots.AddTexture(draw.texture);
    if (slot == SpriteInstanceBatch::BATCH_FULL) {
        CloseBatch();
        // The close emptied the slot table, so this retry cannot report full again, and the sprite
        // opens the new batch.
        slot = m_slots.AddTexture(draw.texture);
    }
    draw.instance.texture_slot = slot;
    m_sprites.push_back(draw.instance);
}

void SpritePassPlan::CloseBatch()
{
    // No sprites since the last cut, as for an empty plan, so no empty batch is recorded.
    if (m_sprites.size() == m_batch_first) return;
    Batch batch;
    batch.first = m_batch_first;
    batch.count = m_sprites.size() - m_batch_first;
    batch.texture_count = m_slots.GetTextureCount();
    for (u32 s = 0; s < batch.texture_count; ++s) {
        // The infos are indexed by slot and texture s sits in slot s + 1, so slot 0's entry is
        // skipped.
        const glm::ivec4& grid = m_slots.GetInfos()[s + 1];
        batch.textures[s] = SpriteTexture{m_slots.GetTextures()[s], grid.x, grid.y, grid.z, grid.w};
    }
    m_batches.push_back(batch);
    m_batch_first = m_sprites.size();
    m_slots.ClearTextures();
}

u64 WriteSpritePass(const SpritePassPlan& plan, SpriteBatchList& list)
{
    u64 used = 0;
    u64 written = 0;
    for (const SpritePassPlan::Batch& planned : plan.Batches()) {
        SpriteInstanceBatch& batch = list.Acquire(used);
        batch.ClearTextures();
        // Added in slot order, the textures take the slots the plan gave them.
        for (u32 s = 0; s < planned.texture_count; ++s) {
            const u32 slot = batch.AddTexture(planned.textures[s]);
            QM_ASSERT(slot == s + 1 && "planned texture slot");
        }
        const std::span<const SpriteInstance> sprites = plan.SpritesOf(planned);
        const FillResult result = FillInstances(batch, sprites.size(), [&](std::span<SpriteInstance> out) {
            std::copy(sprites.begin(), sprites.end(), out.begin());
            return sprites.size();
        });
        if (!result.mapped) break;
        ++used;
        written += result.written;
    }
    // Set after the loop, so a break leaves used at the number of batches actually filled.
    list.SetUsed(used);
    return written;
}
