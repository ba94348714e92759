#pragma once
// Size and place of the "Division deck" window: cards of 75 × 100 pixels with one pixel between them,
// one row up to 15 cards and two rows of 15 beyond, fewer per row when the display is too narrow (but
// never fewer than 5), and a vertical scrollbar when the cards do not all fit.
#include <glm/vec2.hpp>

#include "Engine/Types.h"

inline constexpr float DECK_CARD_WIDTH = 75.0f;
inline constexpr float DECK_CARD_HEIGHT = 100.0f;
inline constexpr float DECK_CARD_SLOT = 76.0f;      // a card and one pixel of spacing
inline constexpr float DECK_ROW_HEIGHT = 101.0f;
inline constexpr i32 DECK_CARDS_PER_FULL_ROW = 15;
inline constexpr i32 DECK_MIN_CARDS_PER_ROW = 5;
// While a card is being dragged to a new place, the GUI's drag threshold (pixels).
inline constexpr float DECK_DRAG_THRESHOLD = 24.0f;

struct DeckLayout {
    i32 rows = 0;
    i32 per_row = 0;        // cards on one line before the next line starts
    glm::vec2 size{0.0f, 0.0f};
    glm::vec2 position{0.0f, 0.0f};  // of the window's centre: centred on the display's bottom edge
    bool scrollbar = false;          // the cards do not all fit: the window scrolls vertically
};

// For `cards` cards (at least 1) on a display of the given size, with the style's window padding and
// scrollbar size.
DeckLayout ComputeDeckLayout(i32 cards, glm::vec2 display, glm::vec2 window_padding, float scrollbar_size);
