/*
 * Sizes the minimap square from the room left of the display's right edge and maps world units to
 * minimap pixels both ways, for drawing on the map and for turning presses back into world
 * positions.
 */
#include "Simulation/FieldSim/Client/MinimapLayout.h"

#include <algorithm>
#include <cmath>

std::optional<float> MinimapSide(float display_width, const std::optional<Rect>& deck_this_frame) {
    // For example, a 1280-pixel display with the deck ending at x1 = 799 leaves 1280 - 800 = 480,
    // which is then capped to 350.
    const float right = deck_this_frame ? 1.0f + deck_this_frame->x1 : MINIMAP_RIGHT_WITHOUT_DECK;
    const float side = display_width - right;
    // The negated test also rejects a NaN side.
    if (!(side >= MINIMAP_MIN_SIDE)) return std::nullopt;
    return std::min(side, MINIMAP_MAX_SIDE);
}

glm::vec2 MinimapTransform::ToScreen(glm::vec2 world) const {
    // Guards the division when the map has no width.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return origin;
    return origin + world / scale;
}

glm::vec2 MinimapTransform::ToWorld(glm::vec2 screen) const { return (screen - origin) * scale; }

MinimapTransform MakeMinimapTransform(glm::vec2 content_min, glm::vec2 padding, float side, float map_width) {
    const float pixels = side - 4.0f * padding.x;
    return {content_min + padding, pixels > 0.0f ? map_width / pixels : 0.0f};
}
