/*
 * Checks the two pure minimap layout helpers, with no GUI running. MinimapSide picks the minimap's
 * side length from the display width and the deck rectangle drawn this frame, or no minimap at
 * all. MakeMinimapTransform maps world coordinates onto the minimap canvas and back.
 */
#include "Simulation/FieldSim/Client/MinimapLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(MinimapLayout, SideFromTheDeckDrawnThisFrame) {
    struct Case {
        const char* name;
        float display_width;
        std::optional<Rect> deck;
        std::optional<float> side;
    };
    // The expected sides follow one rule. Without a deck the side is the display width less 350:
    // 600 gives 250, and 440 gives 90, too small. With a deck it is the room right of the deck
    // less one: 1900 − 1700 = 200 gives 199. The result is capped at 350 and dropped below 100.
    const Case cases[] = {
        {"no deck this frame: 350 kept on the left, capped at 350", 1900, std::nullopt, 350.0f},
        {"no deck on a narrow display", 600, std::nullopt, 250.0f},
        {"no deck and no room", 440, std::nullopt, std::nullopt},
        {"16 cards centred on 1900", 1900, Rect{372, 782, 1528, 1000}, 350.0f},
        {"a wide deck leaves a little room", 1900, Rect{100, 782, 1700, 1000}, 199.0f},
        {"exactly 100 left", 1900, Rect{100, 782, 1799, 1000}, 100.0f},
        {"under 100 left: no minimap", 1900, Rect{100, 782, 1800, 1000}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MinimapSide(c.display_width, c.deck), c.side) << c.name;
}

TEST(MinimapLayout, TransformRoundTripsAndSurvivesAMapWithoutWidth) {
    // Side 350, padding 8: the map spans 350 - 32 = 318 pixels for 1000 world units.
    const MinimapTransform t = MakeMinimapTransform({1550, 650}, {8, 8}, 350, 1000);
    EXPECT_EQ(t.origin, glm::vec2(1558, 658));
    EXPECT_FLOAT_EQ(t.scale, 1000.0f / 318.0f);
    EXPECT_NEAR(t.ToScreen({1000, 1000}).x, 1558 + 318, 1e-3f);
    const glm::vec2 w = t.ToWorld(t.ToScreen({250, 730}));
    EXPECT_NEAR(w.x, 250, 1e-3f);
    EXPECT_NEAR(w.y, 730, 1e-3f);

    // A world of size 0 does not divide by zero: every point lands on the canvas origin.
    const MinimapTransform flat = MakeMinimapTransform({0, 0}, {8, 8}, 350, 0);
    EXPECT_EQ(flat.ToScreen({500, 500}), glm::vec2(8, 8));
    // Padding of 100 on a 350 side leaves a negative span, and points again collapse onto the
    // origin.
    const MinimapTransform padded = MakeMinimapTransform({0, 0}, {100, 100}, 350, 1000);
    EXPECT_EQ(padded.ToScreen({500, 500}), glm::vec2(100, 100));
}

}  // namespace
