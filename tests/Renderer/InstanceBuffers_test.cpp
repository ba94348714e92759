/*
 * Tests SpriteInstanceBatch texture slots and SpriteBatchList growth without drawing: AddTexture
 * hands out slots 1 to 16 for distinct ids and records each grid in GetInfos at that slot,
 * ClearTextures frees the slots, a move empties the source, and Acquire grows the list but never
 * shrinks it.
 */
#include "Renderer/InstanceBuffers.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/IdRange.h"

namespace {

struct AddCase {
    const char* name;
    std::vector<u32> textures;  // added in order, each with grid {t, t + 1, 10 t, 20 t}
    std::vector<u32> expected_slots;
    u32 expected_count;
};

// Takes a by value so each case appends to its own copy of an IdRange.
std::vector<u32> With(std::vector<u32> a, std::initializer_list<u32> b) {
    a.insert(a.end(), b);
    return a;
}

class AddTextureTest : public ::testing::TestWithParam<AddCase> {};

TEST_P(AddTextureTest, HandsOutSlots) {
    const AddCase& c = GetParam();
    SpriteInstanceBatch batch;
    std::vector<u32> slots;
    // Each texture t is added with grid t, t + 1, 10 t and 20 t, so every slot's info row can be
    // checked against its id.
    for (u32 t : c.textures) slots.push_back(batch.AddTexture(t, static_cast<i32>(t), static_cast<i32>(t) + 1,
                                                              10 * static_cast<i32>(t), 20 * static_cast<i32>(t)));
    EXPECT_EQ(slots, c.expected_slots);
    EXPECT_EQ(batch.GetTextureCount(), c.expected_count);
    // Every held texture sits at slot - 1 with its own grid; slot 0 stays the untextured {1, 1, 1, 1}.
    EXPECT_EQ(batch.GetInfos()[0], glm::ivec4(1, 1, 1, 1));
    for (size_t i = 0; i < slots.size(); ++i) {
        const u32 slot = slots[i];
        // Slot 0 and BATCH_FULL name no held texture, so looking up GetTextures at slot - 1 would
        // not apply to them.
        if (slot == 0 || slot == SpriteInstanceBatch::BATCH_FULL) continue;
        const i32 t = static_cast<i32>(c.textures[i]);
        EXPECT_EQ(batch.GetTextures()[slot - 1], c.textures[i]);
        EXPECT_EQ(batch.GetInfos()[slot], glm::ivec4(t, t + 1, 10 * t, 20 * t));
    }
}

// The seventeenth distinct id is expected to get 17 and leave the count at 16, while id 9, already
// held, still gets slot 9 and id 0 still gets 0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AddTextureTest,
    ::testing::Values(AddCase{"TextureZeroIsUntextured", {0, 0}, {0, 0}, 0},
                      AddCase{"SameTextureSameSlot", {5, 6, 5}, {1, 2, 1}, 2},
                      AddCase{"SixteenFill", IdRange(1, 16), IdRange(1, 16), 16},
                      AddCase{"SeventeenthIsRefused", IdRange(1, 17), With(IdRange(1, 16), {17}), 16},
                      AddCase{"HeldTextureStillFoundWhenFull", With(IdRange(1, 17), {9, 0}), With(IdRange(1, 16), {17, 9, 0}),
                              16}),
    [](const auto& info) { return info.param.name; });

TEST(SpriteInstanceBatch, ClearedSlotsAreReusedWithTheNewGrid) {
    SpriteInstanceBatch batch;
    ASSERT_EQ(batch.AddTexture(40, 4, 2, 64, 32), 1u);
    batch.ClearTextures();
    EXPECT_EQ(batch.GetTextureCount(), 0u);
    // After ClearTextures slot 1 is handed out again and its info row takes the new grid.
    EXPECT_EQ(batch.AddTexture(41, 8, 8, 128, 128), 1u);
    EXPECT_EQ(batch.GetInfos()[1], glm::ivec4(8, 8, 128, 128));
    // 40 is no longer held: it takes the next slot rather than its old one.
    EXPECT_EQ(batch.AddTexture(40, 4, 2, 64, 32), 2u);
}

TEST(SpriteInstanceBatch, MovingLeavesTheSourceEmpty) {
    SpriteInstanceBatch source;
    source.AddTexture(3, 1, 1, 1, 1);
    SpriteInstanceBatch target(std::move(source));
    EXPECT_EQ(target.GetTextureCount(), 1u);
    EXPECT_EQ(source.GetTextureCount(), 0u);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_FALSE(source.HasGLObjects());
}

TEST(SpriteBatchList, AcquireAppendsAndNeverDrops) {
    auto list = SpriteBatchList::Create();
    EXPECT_EQ(list->GetUsed(), 0u);
    EXPECT_TRUE(list->GetBatches().empty());
    // Acquire(2) on an empty list creates batches 0 to 2; after SetUsed(1), Acquire(0) returns the
    // first batch while the list keeps all three and the third keeps its texture.
    list->Acquire(2).AddTexture(9, 1, 1, 1, 1);
    EXPECT_EQ(list->GetBatches().size(), 3u);
    list->SetUsed(1);
    EXPECT_EQ(list->Acquire(0).GetTextureCount(), 0u);
    EXPECT_EQ(list->GetBatches().size(), 3u);
    EXPECT_EQ(list->GetBatches()[2].GetTextureCount(), 1u);
}

}  // namespace
