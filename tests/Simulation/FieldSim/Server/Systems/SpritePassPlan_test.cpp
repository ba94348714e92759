/*
 * Tests SpritePassPlan. It pulls sprites from a callback until the callback reports none or the
 * wanted count is reached. Each textured sprite gets a slot from 1 to 16 in its batch, and a new
 * batch starts where a seventeenth distinct texture would be needed. WriteSpritePass copies the
 * plan into a SpriteBatchList's GL buffers batch for batch and returns how many sprites it wrote.
 * The GL tests read those buffers back and check that a buffer that cannot be mapped ends the pass
 * after the batches before it.
 */
#include "Simulation/FieldSim/Server/Systems/SpritePassPlan.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include <glad/gl.h>

#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"

namespace {

// Sprite i at x = i with the texture textures[i] (0 = untextured), grid {2, 3, 32, 48}.
std::function<bool(SpriteDraw&)> Sprites(std::vector<u32> textures)
{
    // The generator returns false once every texture is used; Build can also stop earlier at its
    // wanted count.
    return [textures, next = size_t{0}](SpriteDraw& draw) mutable {
        if (next == textures.size()) return false;
        // Position x carries the sprite's index so checks can map it back to its texture; the
        // trailing 99 never survives, since the checks expect slot 0 or 1 to 16 in every record.
        draw.instance = SpriteInstance{{static_cast<float>(next), 0, 0}, {0, 0}, {1, 1}, 0, 0xFFFFFFFF, 7, 99};
        draw.texture = SpriteTexture{textures[next], 2, 3, 32, 48};
        ++next;
        return true;
    };
}

std::vector<u32> TextureIds(u32 first, u32 n, u32 modulo = 0)
{
    std::vector<u32> out;
    // With a modulo the ids cycle from first to first + modulo - 1, so textures repeat in turn.
    for (u32 i = 0; i < n; ++i) out.push_back(first + (modulo ? i % modulo : i));
    return out;
}

// Every sprite's slot names its own texture in its batch, no batch holds more than 16 textures,
// the batches cover the sprites in order, and slot 17 never reaches a record.
void ExpectConsistent(const SpritePassPlan& plan, const std::vector<u32>& textures)
{
    u64 next = 0;
    for (const SpritePassPlan::Batch& batch : plan.Batches()) {
        EXPECT_EQ(batch.first, next);
        EXPECT_GT(batch.count, 0u);
        EXPECT_LE(batch.texture_count, 16u);
        std::set<u32> distinct;
        for (const SpriteInstance& s : plan.SpritesOf(batch)) {
            const u32 texture = textures[static_cast<size_t>(s.position.x)];
            if (texture == 0) {
                EXPECT_EQ(s.texture_slot, 0u);
                continue;
            }
            ASSERT_GE(s.texture_slot, 1u);
            ASSERT_LE(s.texture_slot, batch.texture_count);
            // Slot s names batch.textures[s - 1]; slot 0 is kept for untextured sprites.
            EXPECT_EQ(batch.textures[s.texture_slot - 1].texture, texture);
            EXPECT_EQ(batch.textures[s.texture_slot - 1].rows, 3);
            distinct.insert(texture);
        }
        // A batch lists each texture once and no texture that none of its sprites uses.
        EXPECT_EQ(distinct.size(), batch.texture_count);
        next += batch.count;
    }
    EXPECT_EQ(next, plan.Sprites().size());
}

TEST(SpritePassPlan, CutsABatchWhereASeventeenthTextureWouldBeNeeded)
{
    struct Case {
        const char* name;
        std::vector<u32> textures;
        std::vector<u64> batch_sizes;
    };
    // With ids 1 to 17 cycled over 40 sprites, the first batch takes textures 1 to 16. Sprite 16
    // (texture 17) opens a second batch holding 17 and 1 to 15. Sprite 32 (texture 16) opens a
    // third batch with the last 8 sprites.
    const Case cases[] = {
        {"twenty sheets", TextureIds(1000, 20), {16, 4}},
        {"sixteen sheets fit one batch", TextureIds(1000, 16), {16}},
        {"a repeated sheet keeps its slot", {5, 6, 5, 5, 6}, {5}},
        {"untextured sprites need no slot", {0, 5, 0, 0}, {4}},
        {"seventeen sheets in turn", TextureIds(1, 40, 17), {16, 16, 8}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpritePassPlan plan;
        // 1000 is above every case's size, so the generator's end decides the count.
        plan.Build(1000, Sprites(c.textures));
        std::vector<u64> sizes;
        for (const auto& batch : plan.Batches()) sizes.push_back(batch.count);
        EXPECT_EQ(sizes, c.batch_sizes);
        EXPECT_EQ(plan.Sprites().size(), c.textures.size());
        ExpectConsistent(plan, c.textures);
    }
}

TEST(SpritePassPlan, TheSpriteThatFoundItsBatchFullOpensTheNextInSlotOne)
{
    SpritePassPlan plan;
    plan.Build(20, Sprites(TextureIds(1000, 20)));
    ASSERT_EQ(plan.Batches().size(), 2u);
    const auto second = plan.SpritesOf(plan.Batches()[1]);
    // Sprite 16 is the one whose texture would have been the first batch's seventeenth.
    EXPECT_EQ(second[0].position.x, 16.0f);
    EXPECT_EQ(second[0].texture_slot, 1u);
    EXPECT_EQ(plan.Batches()[1].textures[0].texture, 1016u);
    // The rest of the record is the sprite's own.
    EXPECT_EQ(second[0].frame, 7);
    EXPECT_EQ(second[0].color, 0xFFFFFFFFu);
}

TEST(SpritePassPlan, StopsAtTheWantedCountAndStartsAfreshEachBuild)
{
    SpritePassPlan plan;
    // Capped at 17 of 40 sprites: 16 in the first batch and one in the second.
    plan.Build(17, Sprites(TextureIds(1000, 40)));
    EXPECT_EQ(plan.Sprites().size(), 17u);
    ASSERT_EQ(plan.Batches().size(), 2u);
    EXPECT_EQ(plan.Batches()[1].count, 1u);

    // A second Build drops the first plan; both sprites share one texture, in slot 1.
    plan.Build(100, Sprites({3, 3}));
    EXPECT_EQ(plan.Sprites().size(), 2u);
    ASSERT_EQ(plan.Batches().size(), 1u);
    EXPECT_EQ(plan.Batches()[0].texture_count, 1u);
    EXPECT_EQ(plan.Sprites()[1].texture_slot, 1u);

    plan.Clear();
    EXPECT_TRUE(plan.Sprites().empty());
    EXPECT_TRUE(plan.Batches().empty());
}

class WriteSpritePassGL : public GLContextTest {};

TEST_F(WriteSpritePassGL, CopiesThePlanBatchForBatch)
{
    SpritePassPlan plan;
    plan.Build(20, Sprites(TextureIds(1000, 20)));
    auto list = SpriteBatchList::Create();
    EXPECT_EQ(WriteSpritePass(plan, *list), 20u);
    ASSERT_EQ(list->GetUsed(), 2u);
    for (size_t b = 0; b < 2; ++b) {
        const SpriteInstanceBatch& batch = list->GetBatches()[b];
        const SpritePassPlan::Batch& planned = plan.Batches()[b];
        ASSERT_EQ(batch.GetCount(), planned.count);
        EXPECT_EQ(batch.GetTextureCount(), planned.texture_count);
        for (u32 s = 0; s < planned.texture_count; ++s) {
            EXPECT_EQ(batch.GetTextures()[s], planned.textures[s].texture);
            // Info index s + 1 goes with slot s + 1; each holds the grid Sprites gave, (2, 3, 32,
            // 48).
            EXPECT_EQ(batch.GetInfos()[s + 1], glm::ivec4(2, 3, 32, 48));
        }
        const auto records = rtest::ReadBuffer<SpriteInstance>(batch.GetInstanceBufferID(), batch.GetCount());
        const auto expected = plan.SpritesOf(planned);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].position, expected[i].position);
            EXPECT_EQ(records[i].texture_slot, expected[i].texture_slot);
        }
    }

    // A smaller pass uses fewer of the same batches; an empty one uses none.
    plan.Build(20, Sprites({1, 2}));
    EXPECT_EQ(WriteSpritePass(plan, *list), 2u);
    EXPECT_EQ(list->GetUsed(), 1u);
    // The list keeps both batches allocated; only the used count shrinks.
    EXPECT_EQ(list->GetBatches().size(), 2u);
    plan.Clear();
    EXPECT_EQ(WriteSpritePass(plan, *list), 0u);
    EXPECT_EQ(list->GetUsed(), 0u);
}

TEST_F(WriteSpritePassGL, ABufferThatCannotBeMappedEndsThePass)
{
    SpritePassPlan plan;
    plan.Build(40, Sprites(TextureIds(1000, 40)));
    ASSERT_EQ(plan.Batches().size(), 3u);
    auto list = SpriteBatchList::Create();
    ASSERT_EQ(WriteSpritePass(plan, *list), 40u);

    // A buffer that is already mapped cannot be mapped again: with batch b stuck, only the batches
    // before it are drawn, and the pass does not go on appending batches.
    for (size_t stuck = 0; stuck < 3; ++stuck) {
        SCOPED_TRACE(stuck);
        const u32 buffer = list->GetBatches()[stuck].GetInstanceBufferID();
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        // Mapping the buffer here leaves it mapped when WriteSpritePass tries to map it.
        ASSERT_NE(glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        // Only the batches before the stuck one are written, 16 sprites each.
        EXPECT_EQ(WriteSpritePass(plan, *list), 16u * stuck);
        EXPECT_EQ(list->GetUsed(), stuck);
        EXPECT_EQ(list->GetBatches().size(), 3u);

        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        // Drain the GL errors the failed map left, so the next round does not see them.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Once unmapped, the same list takes the full pass again.
    EXPECT_EQ(WriteSpritePass(plan, *list), 40u);
    EXPECT_EQ(list->GetUsed(), 3u);
}

} // namespace
