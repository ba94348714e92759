/*
 * Replays texture sequences through TextureSlots the way batch renderers drive it. Before each
 * texture the replay asks NeedsFlushFor; on true it records the index and calls Reset, then it
 * Acquires a slot. Each case gives a base texture, the sequence, the expected slots, the indices
 * where a flush happened and the final count. After every replay the base texture still sits in
 * slot zero.
 */
#include "Renderer/TextureSlots.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/IdRange.h"

namespace {

// Replays a sequence of textures the way the batch renderers do: draw (Reset) when a texture
// needs a flush, then take its slot.
struct SlotCase {
    const char* name;
    // Texture passed to the constructor; every case expects it in slot 0, including after a Reset.
    u32 base;
    std::vector<u32> textures;
    std::vector<u32> expected_slots;
    std::vector<size_t> expected_flush_before;  // indices of the textures that draw the queue first
    // GetCount after the whole sequence, the base texture counted.
    u32 expected_count;
};

// Takes a by value so it can be appended to and returned without touching the caller's vector.
std::vector<u32> Concat(std::vector<u32> a, const std::vector<u32>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TextureSlotsReplay : public ::testing::TestWithParam<SlotCase> {};

TEST_P(TextureSlotsReplay, AssignsSlotsAndFlushes) {
    const SlotCase& c = GetParam();
    TextureSlots slots(c.base);
    std::vector<u32> got_slots;
    std::vector<size_t> flushes;
    for (size_t i = 0; i < c.textures.size(); ++i) {
        if (slots.NeedsFlushFor(c.textures[i])) {
            flushes.push_back(i);
            slots.Reset();
        }
        got_slots.push_back(slots.Acquire(c.textures[i]));
        // A slot at or past MAX_SLOTS would index outside the slot table, so the replay stops
        // there.
        ASSERT_LT(got_slots.back(), TextureSlots::MAX_SLOTS);
    }
    EXPECT_EQ(got_slots, c.expected_slots);
    EXPECT_EQ(flushes, c.expected_flush_before);
    EXPECT_EQ(slots.GetCount(), c.expected_count);
    EXPECT_EQ(slots.GetTextures()[0], c.base);
}

// Worked case SeventeenthDrawsFirstAndTakesSlotOne: the base fills slot 0 and fifteen new ids take
// slots 1 to 15, so the sixteenth id needs a flush at index 15. After Reset only the base remains,
// so that id gets slot 1 and the count ends at 2. In HeldTextureNeedsNoFlushWhenFull, a full table
// still serves an id it already holds, and the base, without a flush.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TextureSlotsReplay,
    ::testing::Values(
        SlotCase{"BaseTextureIsSlotZero", 7, {7, 7}, {0, 0}, {}, 1},
        SlotCase{"RepeatsKeepTheirSlot", 7, {9, 8, 9}, {1, 2, 1}, {}, 3},
        SlotCase{"FifteenMoreFillAllSixteen", 100, IdRange(1, 15), IdRange(1, 15), {}, 16},
        SlotCase{"SeventeenthDrawsFirstAndTakesSlotOne", 100, IdRange(1, 16), Concat(IdRange(1, 15), {1}), {15}, 2},
        SlotCase{"HeldTextureNeedsNoFlushWhenFull", 100, Concat(IdRange(1, 15), {3, 100}), Concat(IdRange(1, 15), {3, 0}),
                 {}, 16},
        SlotCase{"AfterAFlushTheBaseIsStillSlotZero", 100, Concat(IdRange(1, 16), {100, 5}),
                 Concat(IdRange(1, 15), {1, 0, 2}), {15}, 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
