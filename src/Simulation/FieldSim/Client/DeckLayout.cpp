/*
 * Chooses one row for up to 15 cards and two rows of 15 beyond. It then drops cards per row until
 * the window is narrower than the display or a row holds 5. The scrollbar turns on when the grid
 * holds fewer cards than given.
 */
#include "Simulation/FieldSim/Client/DeckLayout.h"

DeckLayout ComputeDeckLayout(i32 cards, glm::vec2 display, glm::vec2 window_padding, float scrollbar_size) {
    DeckLayout layout;
    if (cards > DECK_CARDS_PER_FULL_ROW) {
        layout.rows = 2;
        layout.per_row = DECK_CARDS_PER_FULL_ROW;
    } else {
        layout.rows = 1;
        layout.per_row = cards;
    }
    const auto width_for = [&](i32 per_row) { return DECK_CARD_SLOT * static_cast<float>(per_row) + 2.0f * window_padding.x; };
    float width = width_for(layout.per_row);
    const float height = 2.0f * window_padding.y + DECK_ROW_HEIGHT * static_cast<float>(layout.rows);

    while (layout.per_row > DECK_MIN_CARDS_PER_ROW && width >= display.x) {
        --layout.per_row;
        width = width_for(layout.per_row);
    }
    // For example, 40 cards on a display 1000 wide with padding 8: 15 per row is 1156 wide, 13 is
    // 1004 and 12 is 928. That gives 24 slots for 40 cards, so the window scrolls.
    if (layout.rows * layout.per_row < cards) {
        layout.scrollbar = true;
        width += scrollbar_size;
    }
    layout.size = {width, height};
    layout.position = {display.x * 0.5f, display.y - height * 0.5f};
    return layout;
}
