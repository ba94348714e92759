/*
 * Checks ArmyBuilderPlace against a table of display sizes and Options widths. For each case it
 * compares the returned position and size exactly and names the case in any failure.
 */
#include "Activities/MenuLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuLayout, TheBuilderStandsBesideOptionsWhereTheDisplayAllows) {
    struct Case {
        const char* name;
        glm::vec2 display;
        float options_width;
        MenuWindowPlace builder;
    };
    // The numbers can be traced by hand. For 1824 x 1026 in the middle: x = (1824 - 1024) / 2 =
    // 400 and y = (1026 - 769.5) / 2 = 128.25. With a 420-wide Options the builder sits at x 436,
    // 16 past the Options width, just as 396 is for 380.
    const Case cases[] = {
        // 1824 x 1026: 1024 x 769.5 in the middle, from x 400.
        {"room in the middle", {1824, 1026}, 380, {{400, 128.25f}, {1024, 769.5f}}},
        {"moved right of a wider Options", {1824, 1026}, 420, {{436, 128.25f}, {1024, 769.5f}}},
        // 1216 x 684: 912 wide would reach past the right edge from x 396.
        {"narrowed to the room right of Options", {1216, 684}, 380, {{396, 85.5f}, {812, 513}}},
        {"below its usual 640 on a small display", {960, 540}, 380, {{396, 30}, {556, 480}}},
        {"in the middle where not even that fits", {700, 540}, 380, {{30, 30}, {640, 480}}},
        {"a large display keeps the largest size", {2432, 1368}, 380, {{704, 184}, {1024, 1000}}},
    };
    for (const Case& c : cases) {
        const MenuWindowPlace place = ArmyBuilderPlace(c.display, c.options_width);
        EXPECT_EQ(place.pos, c.builder.pos) << c.name;
        EXPECT_EQ(place.size, c.builder.size) << c.name;
    }
}

}  // namespace
