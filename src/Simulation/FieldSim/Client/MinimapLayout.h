#pragma once
// Where the minimap goes and how it maps the battlefield: a square in the display's bottom-right
// corner, right of the division deck, at most 350 pixels a side and not shown under 100.
#include <glm/vec2.hpp>

#include <optional>

#include "Engine/Rect.h"

inline constexpr const char* MINIMAP_TITLE = "Canvas";
inline constexpr float MINIMAP_MAX_SIDE = 350.0f;
inline constexpr float MINIMAP_MIN_SIDE = 100.0f;
// Room kept on the left when no deck was drawn this frame.
inline constexpr float MINIMAP_RIGHT_WITHOUT_DECK = 350.0f;

// The side length, from the deck rectangle drawn in this frame (none when the deck was not drawn); none
// when the room right of the deck is under MINIMAP_MIN_SIDE.
std::optional<float> MinimapSide(float display_width, const std::optional<Rect>& deck_this_frame);

// World units to minimap pixels: the map's origin sits at `origin` and one pixel is `scale` world units
// on both axes. A scale that is not positive (a map without width) puts everything on the origin.
struct MinimapTransform {
    glm::vec2 origin{0.0f, 0.0f};
    float scale = 1.0f;

    glm::vec2 ToScreen(glm::vec2 world) const;
    glm::vec2 ToWorld(glm::vec2 screen) const;
};

// For a canvas whose content starts at `content_min`, with the window padding, the side length and the
// map's width in world units: origin = content_min + padding, scale = map width / (side - 4 × padding.x).
MinimapTransform MakeMinimapTransform(glm::vec2 content_min, glm::vec2 padding, float side, float map_width);
