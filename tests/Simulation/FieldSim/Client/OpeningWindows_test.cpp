/*
 * Checks the rectangles of the windows a battle opens with: the centred deployment window, the
 * deck and the minimap. OpeningWindowRects returns them in that order. The deployment window is
 * left out when its width is 0, and the minimap is left out when there is no room. A sweep over
 * display sizes, deck sizes and deployment states then feeds these rectangles to FirstClearPlace.
 * It checks that the Debug Menu's first place never overlaps them and never gets too small.
 */
#include "Simulation/FieldSim/Client/OpeningWindows.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>

#include <vector>

#include "Engine/ClearPlace.h"
#include "Simulation/FieldSim/Client/DebugMenu.h"

namespace {

// The GUI's default style, and the deployment window's width in its default font.
constexpr glm::vec2 PADDING{8.0f, 8.0f};
constexpr float SCROLLBAR = 14.0f;
constexpr float DEPLOYMENT_WIDTH = 121.0f;

// Open overlap: rectangles that only share an edge do not count.
bool Overlap(const Rect& a, const Rect& b) { return a.x0 < b.x1 && a.x1 > b.x0 && a.y0 < b.y1 && a.y1 > b.y0; }

TEST(OpeningWindows, TheDeploymentWindowTheDeckAndTheMinimapWhereTheyAreDrawn) {
    const Rect deployment = DeploymentWindowRect({1900, 1000}, DEPLOYMENT_WIDTH);
    // Centred horizontally: (1900 − 121) / 2 = 889.5, and 889.5 + 121 = 1010.5.
    EXPECT_FLOAT_EQ(deployment.x0, 889.5f);
    EXPECT_FLOAT_EQ(deployment.y0, 122.5f);
    EXPECT_FLOAT_EQ(deployment.x1, 1010.5f);
    EXPECT_FLOAT_EQ(deployment.y1, 177.5f);

    struct Case {
        const char* name;
        glm::vec2 display;
        float deployment_width;
        i32 cards;
        std::vector<Rect> rects;
    };
    // The rectangles are listed as deployment window, deck, minimap. On 960 wide: (960 − 121) / 2
    // = 419.5, and the minimap spans 960 − 350 = 610 to 960. A 22-card deck ending at 944 leaves
    // 16 pixels, too few for a minimap. A zero deployment width drops that window.
    const Case cases[] = {
        {"deploying, one card and a minimap beside it", {960, 540}, DEPLOYMENT_WIDTH, 1,
         {{419.5f, 53.5f, 540.5f, 108.5f}, {434, 423, 526, 540}, {610, 190, 960, 540}}},
        {"two rows of twelve leave no room for the minimap", {960, 540}, 0.0f, 22, {{16, 322, 944, 540}}},
        {"no deck: the minimap keeps its room on the left", {1900, 1000}, 0.0f, 0, {{1550, 650, 1900, 1000}}},
    };
    for (const Case& c : cases) {
        const std::vector<Rect> rects = OpeningWindowRects(c.display, c.deployment_width, c.cards, PADDING, SCROLLBAR);
        ASSERT_EQ(rects.size(), c.rects.size()) << c.name;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            EXPECT_FLOAT_EQ(rects[i].x0, c.rects[i].x0) << c.name << ", window " << i;
            EXPECT_FLOAT_EQ(rects[i].y0, c.rects[i].y0) << c.name << ", window " << i;
            EXPECT_FLOAT_EQ(rects[i].x1, c.rects[i].x1) << c.name << ", window " << i;
            EXPECT_FLOAT_EQ(rects[i].y1, c.rects[i].y1) << c.name << ", window " << i;
        }
    }
}

// On every window from 960 x 540 up, with any deck, deploying or not, the Debug Menu's first place
// covers none of the windows the battle opens with, and holds at least its run controls and "Exit".
TEST(OpeningWindows, TheDebugMenuOpensClearOfThemOnEveryWindowFrom960x540) {
    // The least room that still holds the run controls and "Exit".
    const glm::vec2 least_room{300.0f, 170.0f};
    glm::vec2 smallest{1.0e9f, 1.0e9f};
    // Odd steps of 37 and 29 sample many width and height pairs up to 3840 × 2160, not only round
    // sizes.
    for (float width = 960.0f; width <= 3840.0f; width += 37.0f) {
        for (float height = 540.0f; height <= 2160.0f; height += 29.0f) {
            const glm::vec2 display{width, height};
            // As the menu asks for it the first time: its content, within 60 pixels of every edge.
            const glm::vec2 wanted = glm::min(glm::vec2(530.0f, 480.0f), display - 120.0f);
            // Deck sizes around the points where the deck fills a row or wraps to a second one.
            for (const i32 cards : {1, 5, 6, 12, 15, 16, 22, 40}) {
                for (const float deployment : {DEPLOYMENT_WIDTH, 0.0f}) {
                    const std::vector<Rect> others = OpeningWindowRects(display, deployment, cards, PADDING, SCROLLBAR);
                    const Rect place = FirstClearPlace(display, wanted, others, DEBUG_MENU_MARGIN);
                    for (const Rect& other : others)
                        ASSERT_FALSE(Overlap(place, other)) << width << " x " << height << ", " << cards << " cards, deploying " << (deployment > 0.0f);
                    ASSERT_TRUE(place.x0 >= 0.0f && place.y0 >= 0.0f && place.x1 <= width && place.y1 <= height);
                    // Tracks the narrowest width and the lowest height found over every case,
                    // compared with least_room at the end.
                    smallest = glm::min(smallest, glm::vec2(place.Width(), place.Height()));
                }
            }
        }
    }
    EXPECT_GE(smallest.x, least_room.x);
    EXPECT_GE(smallest.y, least_room.y);
}

}  // namespace
