/*
 * Tests the deck reordering helpers. MoveCard takes one card out and reinserts it at the target
 * index. PendingCardMove holds one such move until Apply runs it once. DeckPayloadIndex reads a
 * drag payload as a card index only when the payload is exactly one i32 in size.
 */
#include "Simulation/FieldSim/Client/DeckReorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DeckReorder, MovesOneCardAndKeepsTheOthersInOrder) {
    struct Case {
        i32 from, to;
        std::vector<int> after;
        bool moved;
    };
    // Moving 0 to 3 removes card 0 and inserts it at index 3 of the shortened list, giving 1 2 3 0
    // 4 5. An equal pair, or any index outside 0..5, returns false and leaves the deck as it was.
    const Case cases[] = {
        {0, 3, {1, 2, 3, 0, 4, 5}, true},
        {3, 0, {3, 0, 1, 2, 4, 5}, true},
        {5, 0, {5, 0, 1, 2, 3, 4}, true},
        {0, 5, {1, 2, 3, 4, 5, 0}, true},
        {2, 3, {0, 1, 3, 2, 4, 5}, true},
        {2, 2, {0, 1, 2, 3, 4, 5}, false},
        // A payload left from a card that has gone since the drag began.
        {6, 0, {0, 1, 2, 3, 4, 5}, false},
        {40, 2, {0, 1, 2, 3, 4, 5}, false},
        {-1, 2, {0, 1, 2, 3, 4, 5}, false},
        {1, 6, {0, 1, 2, 3, 4, 5}, false},
    };
    for (const Case& c : cases) {
        std::vector<int> deck{0, 1, 2, 3, 4, 5};
        EXPECT_EQ(MoveCard(deck, c.from, c.to), c.moved) << c.from << " -> " << c.to;
        EXPECT_EQ(deck, c.after) << c.from << " -> " << c.to;
    }
}

TEST(DeckReorder, PendingMoveAppliesOnceAfterTheLoop) {
    std::vector<int> deck{0, 1, 2, 3};
    PendingCardMove move;
    EXPECT_FALSE(move.Apply(deck));
    // Apply on an empty PendingCardMove returns false, so the first Apply above changed nothing.
    move.Record(0, 3);
    EXPECT_TRUE(move.Apply(deck));
    EXPECT_EQ(deck, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(move.Apply(deck)) << "a recorded move is spent";
    EXPECT_EQ(deck, (std::vector<int>{1, 2, 3, 0}));
}

TEST(DeckReorder, PayloadMustBeExactlyOneIndex) {
    const i32 index = 7;
    const long long wide = 7;
    EXPECT_EQ(DeckPayloadIndex(&index, sizeof(index)), 7);
    EXPECT_FALSE(DeckPayloadIndex(&wide, sizeof(wide)).has_value());
    EXPECT_FALSE(DeckPayloadIndex(&index, 2).has_value());
    EXPECT_FALSE(DeckPayloadIndex(nullptr, 4).has_value());
}

}  // namespace
