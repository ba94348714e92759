#pragma once
// Where the main menu's two windows go, so that neither covers the other. "Options" opens in the
// display's top-left corner, as wide as its widest content. The "Army Builder", placed every frame, is
// 75% of the display (from 640 x 480 up to 1024 x 1000 pixels) in its middle, unless that overlaps the
// column Options opens in: then it stands right of that column, narrowed to the room there when it does
// not fit, but never below MIN_BUILDER_WIDTH; on a display too narrow even for that it stays in the
// middle. Options can still be moved over it by hand.
#include <glm/vec2.hpp>

inline constexpr float MENU_MARGIN = 8.0f;         // between the windows, and from the display's edges
inline constexpr float MIN_BUILDER_WIDTH = 320.0f;  // room for its two lists of 64-pixel buttons

struct MenuWindowPlace {
    glm::vec2 pos{0.0f, 0.0f};  // top-left corner
    glm::vec2 size{0.0f, 0.0f};
};

// Where Options opens: its top-left corner.
inline constexpr glm::vec2 OPTIONS_FIRST_POS{MENU_MARGIN, MENU_MARGIN};

// The builder on a display of this size beside an Options window of this width opened at
// OPTIONS_FIRST_POS.
MenuWindowPlace ArmyBuilderPlace(glm::vec2 display, float options_width);
