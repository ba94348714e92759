/*
 * Checks ComputeDeckLayout against a table of card counts and display widths. Padding and
 * scrollbar width go in; rows, cards per row, window size, scrollbar flag and position come out.
 * The expected numbers use 76 pixels per card across, 101 per row down and 8 of padding on each
 * side.
 */
#include "Simulation/FieldSim/Client/DeckLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(DeckLayout, RowsWidthAndScrollbar) {
    const glm::vec2 pad{8, 8};
    const float scrollbar = 14;
    struct Case {
        const char* name;
        i32 cards;
        float display_width;
        i32 rows, per_row;
        float width;
        bool scrollbar;
    };
    // For example, 40 cards on a display 1900 wide keep two rows of 15: 15 * 76 + 16 = 1156
    // across, plus 14 for the scrollbar. On a display 600 wide, 8 per row would need 8 * 76 + 30 =
    // 638, so 7 fit at 562. The rows follow the count at 15 per row, capped at two.
    const Case cases[] = {
        {"one card", 1, 1900, 1, 1, 76 + 16, false},
        {"15 cards, one row", 15, 1900, 1, 15, 1140 + 16, false},
        {"16 cards: two rows of 15, no scrollbar", 16, 1900, 2, 15, 1140 + 16, false},
        {"30 cards fill both rows", 30, 1900, 2, 15, 1140 + 16, false},
        {"40 cards: two rows of 15 and a scrollbar", 40, 1900, 2, 15, 1140 + 16 + 14, true},
        {"a narrow display takes fewer per row", 16, 600, 2, 7, 7 * 76 + 16 + 14, true},
        {"a width equal to the display is too wide", 10, 76 * 10 + 16, 1, 9, 9 * 76 + 16 + 14, true},
        {"never fewer than 5 per row", 16, 100, 2, 5, 5 * 76 + 16 + 14, true},
        {"a deck of 5 or fewer is never narrowed", 4, 100, 1, 4, 4 * 76 + 16, false},
        {"6 cards narrowed to 5", 6, 300, 1, 5, 5 * 76 + 16 + 14, true},
    };
    for (const Case& c : cases) {
        const DeckLayout l = ComputeDeckLayout(c.cards, {c.display_width, 1000}, pad, scrollbar);
        EXPECT_EQ(l.rows, c.rows) << c.name;
        EXPECT_EQ(l.per_row, c.per_row) << c.name;
        EXPECT_FLOAT_EQ(l.size.x, c.width) << c.name;
        // Each row adds 101, and the padding adds 16 in all.
        EXPECT_FLOAT_EQ(l.size.y, 16 + 101.0f * static_cast<float>(c.rows)) << c.name;
        EXPECT_EQ(l.scrollbar, c.scrollbar) << c.name;
        // Centred on the bottom edge.
        EXPECT_FLOAT_EQ(l.position.x, c.display_width / 2) << c.name;
        // The position is the window's centre: half the display across, and half the window's
        // height above the bottom edge at 1000.
        EXPECT_FLOAT_EQ(l.position.y + l.size.y / 2, 1000) << c.name;
    }
}

}  // namespace
