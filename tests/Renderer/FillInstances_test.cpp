#include "Renderer/FillInstances.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"

namespace {

struct StorageCase {
    const char* name;
    u64 capacity, need, expected;
};

class InstanceStorageRule : public ::testing::TestWithParam<StorageCase> {};

TEST_P(InstanceStorageRule, GrowsExactlyAndShrinksBelowHalf) {
    const StorageCase& c = GetParam();
    EXPECT_EQ(InstanceStorageSize(c.capacity, c.need), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, InstanceStorageRule,
    ::testing::Values(StorageCase{"FirstFillAllocates", 0, 44, 44},
                      StorageCase{"GrowsToTheExactNeed", 4400, 4444, 4444},
                      StorageCase{"SameNeedKeeps", 4400, 4400, 4400},
                      StorageCase{"SixtyOfHundredKeeps", 100 * 44, 60 * 44, 100 * 44},
                      StorageCase{"ExactlyHalfKeeps", 100, 50, 100},
                      StorageCase{"JustBelowHalfShrinks", 100, 49, 49},
                      StorageCase{"OddCapacityHalvesDown", 101, 50, 101},
                      StorageCase{"FortyOfHundredShrinks", 100 * 44, 40 * 44, 40 * 44}),
    [](const auto& info) { return info.param.name; });

class FillInstancesGL : public GLContextTest {};

CircleInstance Circle(float x) { return CircleInstance{{x, 0, 0}, 1.0f, 0.9f, 0xFF0000FF}; }

TEST_F(FillInstancesGL, StorageFollowsTheCountAcrossFills) {
    CircleInstanceBuffer buffer;
    const auto fill = [&](u64 n) {
        return FillInstances(buffer, n, [&](std::span<CircleInstance> out) {
            for (size_t i = 0; i < out.size(); ++i) out[i] = Circle(static_cast<float>(i));
            return out.size();
        });
    };
    struct Step {
        u64 n;
        u64 capacity;
    };
    for (const Step& step : {Step{100, 100 * 24}, Step{60, 100 * 24}, Step{40, 40 * 24}, Step{41, 41 * 24}}) {
        const FillResult result = fill(step.n);
        EXPECT_TRUE(result.mapped);
        EXPECT_EQ(result.written, step.n);
        EXPECT_EQ(buffer.GetCount(), step.n);
        EXPECT_EQ(buffer.GetCapacity(), step.capacity) << "after filling " << step.n;
        GLint size = 0;
        glBindBuffer(GL_ARRAY_BUFFER, buffer.GetInstanceBufferID());
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        EXPECT_EQ(static_cast<u64>(size), step.capacity);
    }
    const auto records = rtest::ReadBuffer<CircleInstance>(buffer.GetInstanceBufferID(), 41);
    EXPECT_EQ(records[40].center.x, 40.0f);
    EXPECT_EQ(records[40].color, 0xFF0000FFu);
}

TEST_F(FillInstancesGL, CountIsWhatTheWriterWrote) {
    ArrowInstanceBuffer buffer;
    FillInstances(buffer, 10, [](std::span<ArrowInstance> out) {
        out[0] = ArrowInstance{{0, 0, 0}, {1, 1, 0}, 0.2f, 0.0f, 0xFFFFFFFF};
        return size_t{1};
    });
    EXPECT_EQ(buffer.GetCount(), 1u);
    EXPECT_EQ(buffer.GetCapacity(), 10u * 36);
    // A writer claiming more than its room is held to the room.
    FillInstances(buffer, 2, [](std::span<ArrowInstance> out) { return out.size() + 5; });
    EXPECT_EQ(buffer.GetCount(), 2u);
    // Nothing wanted: nothing to draw.
    FillInstances(buffer, 0, [](std::span<ArrowInstance>) { return size_t{0}; });
    EXPECT_EQ(buffer.GetCount(), 0u);
    buffer.Clear();
    EXPECT_EQ(buffer.GetCount(), 0u);
}

// Sprites, each with its own sheet texture (ids 1000 + i), written in order.
struct SheetPerSprite {
    u32 next = 0;
    u32 total;
    bool operator()(SpriteDraw& draw) {
        if (next == total) return false;
        draw.instance = SpriteInstance{{static_cast<float>(next), 0, 0}, {0, 0}, {1, 1}, 0, 0xFFFFFFFF, 0, 99};
        draw.texture = SpriteTexture{1000 + next, 2, 2, 32, 32};
        ++next;
        return true;
    }
};

TEST_F(FillInstancesGL, TwentySheetsMakeBatchesOfSixteenAndFour) {
    auto list = SpriteBatchList::Create();
    EXPECT_EQ(FillSpriteBatchList(*list, 20, SheetPerSprite{0, 20}), 20u);
    ASSERT_EQ(list->GetUsed(), 2u);
    const auto& batches = list->GetBatches();
    ASSERT_EQ(batches[0].GetCount(), 16u);
    ASSERT_EQ(batches[1].GetCount(), 4u);
    // Every record carries its batch's slot (1..16); the sprite that found the first batch full
    // opens the second one in slot 1. Slot 17 never reaches a record.
    const auto first = rtest::ReadBuffer<SpriteInstance>(batches[0].GetInstanceBufferID(), 16);
    const auto second = rtest::ReadBuffer<SpriteInstance>(batches[1].GetInstanceBufferID(), 4);
    for (u32 i = 0; i < 16; ++i) {
        EXPECT_EQ(first[i].texture_slot, i + 1);
        EXPECT_EQ(first[i].position.x, static_cast<float>(i));
        EXPECT_EQ(batches[0].GetTextures()[i], 1000 + i);
    }
    for (u32 i = 0; i < 4; ++i) {
        EXPECT_EQ(second[i].texture_slot, i + 1);
        EXPECT_EQ(second[i].position.x, static_cast<float>(16 + i));
        EXPECT_EQ(batches[1].GetTextures()[i], 1016 + i);
    }

    // The next pass reuses the list: fewer sprites use fewer batches, and none is dropped.
    EXPECT_EQ(FillSpriteBatchList(*list, 3, SheetPerSprite{0, 3}), 3u);
    EXPECT_EQ(list->GetUsed(), 1u);
    EXPECT_EQ(list->GetBatches().size(), 2u);
    EXPECT_EQ(list->GetBatches()[0].GetTextureCount(), 3u);
}

TEST_F(FillInstancesGL, ListStopsWhenTheSourceRunsOutOrTheWantedCountIsReached) {
    auto list = SpriteBatchList::Create();
    // Culling made the source shorter than wanted: one batch, counting what was written.
    EXPECT_EQ(FillSpriteBatchList(*list, 30, SheetPerSprite{0, 5}), 5u);
    EXPECT_EQ(list->GetUsed(), 1u);
    EXPECT_EQ(list->GetBatches()[0].GetCount(), 5u);
    // More sprites than wanted: the pass stops at the wanted count.
    EXPECT_EQ(FillSpriteBatchList(*list, 17, SheetPerSprite{0, 40}), 17u);
    EXPECT_EQ(list->GetUsed(), 2u);
    EXPECT_EQ(list->GetBatches()[1].GetCount(), 1u);
}

// Sprite i at x = i with textures[i] (0 = untextured), frame 7 and a white tint.
struct TextureList {
    std::vector<u32> textures;
    size_t next = 0;
    bool operator()(SpriteDraw& draw) {
        if (next == textures.size()) return false;
        draw.instance = SpriteInstance{{static_cast<float>(next), 0, 0}, {0, 0}, {1, 1}, 0, 0xFFFFFFFF, 7, 99};
        draw.texture = SpriteTexture{textures[next], 2, 3, 32, 48};
        ++next;
        return true;
    }
};

std::vector<u32> Textures(u32 first, u32 n, u32 modulo = 0) {
    std::vector<u32> out;
    for (u32 i = 0; i < n; ++i) out.push_back(first + (modulo ? i % modulo : i));
    return out;
}

// Every record's slot names its own texture in its batch, the batches hold no more than 16 and exactly
// those their records use, the sprites come in order, and the rest of each record is the sprite's own.
TEST_F(FillInstancesGL, BatchesAreCutWhereASeventeenthTextureWouldBeNeeded) {
    struct Case {
        const char* name;
        std::vector<u32> textures;
        std::vector<u32> batch_sizes;
    };
    std::vector<u32> sixteen_then_first = Textures(1, 16);
    sixteen_then_first.push_back(1);
    std::vector<u32> seventeen_then_first = Textures(1, 17);
    seventeen_then_first.push_back(1);
    const Case cases[] = {
        {"twenty sheets", Textures(1000, 20), {16, 4}},
        {"sixteen sheets fit one batch", Textures(1000, 16), {16}},
        {"a repeated sheet keeps its slot", {5, 6, 5, 5, 6}, {5}},
        {"untextured sprites need no slot", {0, 5, 0, 0, 5}, {5}},
        {"a held sheet after sixteen still fits", sixteen_then_first, {17}},
        {"a sheet held by the full batch opens the next one too", seventeen_then_first, {16, 2}},
        {"seventeen sheets in turn", Textures(1, 40, 17), {16, 16, 8}},
        {"nothing", {}, {}},
    };
    auto list = SpriteBatchList::Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FillSpriteBatchList(*list, c.textures.size(), TextureList{c.textures}), c.textures.size());
        std::vector<u32> sizes;
        u32 next = 0;
        for (u64 b = 0; b < list->GetUsed(); ++b) {
            const SpriteInstanceBatch& batch = list->GetBatches()[b];
            sizes.push_back(batch.GetCount());
            std::set<u32> used;
            const auto records = rtest::ReadBuffer<SpriteInstance>(batch.GetInstanceBufferID(), batch.GetCount());
            for (const SpriteInstance& s : records) {
                EXPECT_EQ(s.position.x, static_cast<float>(next));
                EXPECT_EQ(s.frame, 7);
                EXPECT_EQ(s.color, 0xFFFFFFFFu);
                const u32 texture = c.textures[next++];
                if (texture == 0) {
                    EXPECT_EQ(s.texture_slot, 0u);
                    continue;
                }
                ASSERT_GE(s.texture_slot, 1u);
                ASSERT_LE(s.texture_slot, batch.GetTextureCount());
                EXPECT_EQ(batch.GetTextures()[s.texture_slot - 1], texture);
                EXPECT_EQ(batch.GetInfos()[s.texture_slot], glm::ivec4(2, 3, 32, 48));
                used.insert(texture);
            }
            EXPECT_EQ(used.size(), batch.GetTextureCount());
        }
        EXPECT_EQ(sizes, c.batch_sizes);
    }
}

// A batch whose buffer cannot be mapped gets no sprite and the pass goes on with a fresh batch; two
// such batches in a row end the pass, so a buffer that never maps cannot make it append for ever.
TEST_F(FillInstancesGL, ABatchThatCannotBeMappedIsSkippedForAFreshOne) {
    auto list = SpriteBatchList::Create();
    ASSERT_EQ(FillSpriteBatchList(*list, 40, SheetPerSprite{0, 40}), 40u);
    ASSERT_EQ(list->GetUsed(), 3u);
    const auto clear_errors = [] {
        while (glGetError() != GL_NO_ERROR) {
        }
    };

    // A buffer that is already mapped cannot be mapped again. Each pass asks the same sizes of the
    // same batches, so the stuck one keeps its storage (a new storage would unmap it).
    for (size_t stuck = 0; stuck < 3; ++stuck) {
        SCOPED_TRACE(stuck);
        auto fresh = SpriteBatchList::Create();
        ASSERT_EQ(FillSpriteBatchList(*fresh, 40, SheetPerSprite{0, 40}), 40u);
        const u32 buffer = fresh->GetBatches()[stuck].GetInstanceBufferID();
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        ASSERT_NE(glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        EXPECT_EQ(FillSpriteBatchList(*fresh, 40, SheetPerSprite{0, 40}), 40u);
        EXPECT_EQ(fresh->GetUsed(), 4u);
        EXPECT_EQ(fresh->GetBatches()[stuck].GetCount(), 0u);
        const SpriteInstanceBatch& last = fresh->GetBatches()[3];
        ASSERT_GT(last.GetCount(), 0u);
        const auto records = rtest::ReadBuffer<SpriteInstance>(last.GetInstanceBufferID(), last.GetCount());
        EXPECT_EQ(records.back().position.x, 39.0f);

        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glUnmapBuffer(GL_ARRAY_BUFFER);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        clear_errors();
    }

    // Buffers deleted behind the batches' backs never map again.
    for (size_t b = 0; b < 2; ++b) {
        const u32 buffer = list->GetBatches()[b].GetInstanceBufferID();
        glDeleteBuffers(1, &buffer);
    }
    EXPECT_EQ(FillSpriteBatchList(*list, 40, SheetPerSprite{0, 40}), 0u);
    EXPECT_EQ(list->GetUsed(), 2u);
    EXPECT_EQ(list->GetBatches().size(), 3u);
    clear_errors();
}

TEST_F(FillInstancesGL, SingleBatchEndsBeforeTheSeventeenthTexture) {
    SpriteInstanceBatch batch;
    const FillResult result = FillSpriteBatch(batch, 20, SheetPerSprite{0, 20});
    EXPECT_EQ(result.written, 16u);
    EXPECT_EQ(batch.GetCount(), 16u);
    EXPECT_EQ(batch.GetTextureCount(), 16u);
}

}  // namespace
