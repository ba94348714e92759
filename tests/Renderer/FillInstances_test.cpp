#include "Renderer/FillInstances.h"

#include <gtest/gtest.h>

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

TEST_F(FillInstancesGL, SingleBatchEndsBeforeTheSeventeenthTexture) {
    SpriteInstanceBatch batch;
    const FillResult result = FillSpriteBatch(batch, 20, SheetPerSprite{0, 20});
    EXPECT_EQ(result.written, 16u);
    EXPECT_EQ(batch.GetCount(), 16u);
    EXPECT_EQ(batch.GetTextureCount(), 16u);
}

}  // namespace
