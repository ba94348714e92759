/*
 * Tests FirstClearPlace and RememberedOrClearPlace, which choose a rectangle on the display for a
 * window. The rectangle must stay a margin inside the display's edges and a margin away from each
 * taken rectangle, where a pointer is a zero-size rectangle. Fixed cases pin the exact choice, and
 * seeded random trials check the invariants through ClearOfAll. RememberedOrClearPlace keeps a
 * remembered rectangle, moved whole onto the display by KeptOnDisplay, unless that covers a
 * window. In that case it picks a clear place that also avoids the pointer.
 */
#include "Engine/ClearPlace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Engine/GuiUtils.h"

namespace {

// Used both as the gap from the display's edges and as the gap from each taken rectangle.
constexpr float MARGIN = 8.0f;
constexpr glm::vec2 DISPLAY{640.0f, 360.0f};

// Exact float comparison; the fixed cases expect whole numbers, so it can hold exactly.
bool SameRect(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Closer than the margin to `r`, or over it.
bool Crowds(const Rect& place, const Rect& r) {
    // Grows r by the margin on every side and tests for strict overlap, so a place exactly one
    // margin away does not crowd. A zero-size rectangle still crowds anything within the margin.
    return place.x0 < r.x1 + MARGIN && place.x1 > r.x0 - MARGIN && place.y0 < r.y1 + MARGIN && place.y1 > r.y0 - MARGIN;
}

::testing::AssertionResult ClearOfAll(const Rect& place, glm::vec2 display, const std::vector<Rect>& taken) {
    // The place must lie at least one margin inside every display edge.
    if (place.x0 < MARGIN || place.y0 < MARGIN || place.x1 > display.x - MARGIN || place.y1 > display.y - MARGIN)
        return ::testing::AssertionFailure() << "off the display or within the margin of its edge";
    for (const Rect& r : taken)
        if (Crowds(place, r))
            return ::testing::AssertionFailure() << "crowds (" << r.x0 << ", " << r.y0 << ") - (" << r.x1 << ", " << r.y1 << ")";
    return ::testing::AssertionSuccess();
}

TEST(FirstClearPlace, TakesTheHighestRoomForTheWholeSizeElseTheLargest) {
    struct Case {
        const char* name;
        std::vector<Rect> taken;
        glm::vec2 wanted;
        Rect place;
    };
    // The top-right corner on a 640 by 360 display is x 632 - 200 = 432 to 640 - 8 = 632 and y 8
    // to 158. A window from x 500 pushes the right edge to 492, and the pointer at x 600 pushes it
    // to 592. A bottom window from y 200 leaves only 8..192, less than 250, so that height is
    // used. A bar at x 350..400 leaves 334 wide on the left and 224 on the right, so the left
    // wins.
    const Case cases[] = {
        {"nothing taken: the top-right corner", {}, {200, 150}, {432, 8, 632, 158}},
        {"a window in the top-right corner: left of it", {{500, 0, 640, 100}}, {200, 150}, {292, 8, 492, 158}},
        {"a window along the whole top: below it", {{0, 0, 640, 60}}, {200, 150}, {432, 68, 632, 218}},
        {"the pointer in the top-right corner: off it", {{600, 20, 600, 20}}, {200, 150}, {392, 8, 592, 158}},
        {"a window in the top-right corner and a wide one left of it: below both",
         {{500, 0, 640, 100}, {0, 0, 480, 200}},
         {200, 100},
         {432, 208, 632, 308}},
        {"a window along the bottom leaves too little height: the largest, in the top-right corner",
         {{0, 200, 640, 360}},
         {200, 250},
         {432, 8, 632, 192}},
        {"a window in the middle of the top: the wider side wins when neither has the whole size",
         {{350, 0, 400, 360}},
         {400, 150},
         {8, 8, 342, 158}},
        {"larger than the display: as much as it holds", {}, {800, 500}, {8, 8, 632, 352}},
        {"every pixel taken: the whole size in the top-right corner, over them", {{0, 0, 640, 360}}, {200, 150}, {432, 8, 632, 158}},
    };
    for (const Case& c : cases) {
        const Rect place = FirstClearPlace(DISPLAY, c.wanted, c.taken, MARGIN);
        EXPECT_TRUE(SameRect(place, c.place)) << c.name << ": (" << place.x0 << ", " << place.y0 << ") - (" << place.x1 << ", " << place.y1 << ")";
    }
}

// Windows and pointers strewn at random over displays of every shape: the place never crowds one of
// them nor the display's edge, and is never larger than asked.
TEST(FirstClearPlace, NeverCrowdsWhatIsTaken) {
    // A fixed seed makes every trial reproducible.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 3000; ++trial) {
        const glm::vec2 display{200.0f + 1800.0f * unit(rng), 150.0f + 1000.0f * unit(rng)};
        // Zero to five taken rectangles, cycling with the trial number.
        std::vector<Rect> taken(static_cast<std::size_t>(trial % 6));
        for (Rect& r : taken) {
            const glm::vec2 a{display.x * unit(rng), display.y * unit(rng)};
            // Every fifth trial uses zero-size rectangles, like pointers.
            const glm::vec2 size = trial % 5 == 0 ? glm::vec2(0.0f) : glm::vec2(display.x * 0.4f * unit(rng), display.y * 0.4f * unit(rng));
            r = {a.x, a.y, a.x + size.x, a.y + size.y};
        }
        const glm::vec2 wanted{50.0f + 500.0f * unit(rng), 50.0f + 500.0f * unit(rng)};
        const Rect place = FirstClearPlace(display, wanted, taken, MARGIN);
        ASSERT_TRUE(ClearOfAll(place, display, taken)) << "trial " << trial << ": display " << display.x << " x " << display.y << ", place ("
                                                      << place.x0 << ", " << place.y0 << ") - (" << place.x1 << ", " << place.y1 << ")";
        ASSERT_GT(place.Width(), 0.0f) << "trial " << trial;
        ASSERT_GT(place.Height(), 0.0f) << "trial " << trial;
        // The tiny factor allows for float rounding when the size is clipped.
        ASSERT_LE(place.Width(), wanted.x * 1.000001f) << "trial " << trial;
        ASSERT_LE(place.Height(), wanted.y * 1.000001f) << "trial " << trial;
    }
}

// --- A remembered place ------------------------------------------------------------------------------

bool CoversAny(const Rect& place, const std::vector<Rect>& windows) {
    // Strict overlap with no margin, so rectangles that only touch along an edge do not count as
    // covering.
    for (const Rect& w : windows)
        if (place.x0 < w.x1 && w.x0 < place.x1 && place.y0 < w.y1 && w.y0 < place.y1) return true;
    return false;
}

TEST(RememberedOrClearPlace, KeepsThePlayersPlaceUnlessItCoversAWindow) {
    const std::vector<Rect> windows{{280, 20, 360, 60}, {200, 260, 440, 360}};  // a small one at the top, a wide one at the bottom
    // The pointer is a zero-size rectangle at (620, 20).
    const std::vector<Rect> pointer{{620, 20, 620, 20}};
    struct Case {
        const char* name;
        Rect remembered;
        Rect place;
    };
    // A y0 of 60 only touches the top window's bottom edge, so the place is kept. The pointer at x
    // 620 puts the right edge at 612. A place hanging 100 past the right edge is shifted to
    // 440..640, whole but with no margin. The bottom case shifts up to y 210..360, covers the wide
    // window, and so moves.
    const Case cases[] = {
        {"clear of both: where it was", {20, 20, 220, 170}, {20, 20, 220, 170}},
        {"touching the top window's edge: where it was", {80, 60, 280, 210}, {80, 60, 280, 210}},
        {"over the top window: the top-right corner, off the pointer", {200, 10, 400, 160}, {412, 8, 612, 158}},
        {"half off the display's right edge: moved whole onto it", {540, 100, 740, 250}, {440, 100, 640, 250}},
        {"moved onto the display, over the bottom window: a clear place", {300, 300, 500, 450}, {412, 8, 612, 158}},
    };
    for (const Case& c : cases) {
        const Rect place = RememberedOrClearPlace(DISPLAY, c.remembered, windows, pointer, MARGIN);
        EXPECT_TRUE(SameRect(place, c.place)) << c.name << ": (" << place.x0 << ", " << place.y0 << ") - (" << place.x1 << ", " << place.y1 << ")";
    }
}

// Remembered places anywhere, partly off the display or larger than it, among windows strewn at random
// over displays of every shape: kept (whole on the display) whenever that covers none of the windows,
// else clear of them and of the pointer, and never larger than it was.
TEST(RememberedOrClearPlace, NeverCoversAWindowAndKeepsWhatCoversNone) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int kept_count = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const glm::vec2 display{200.0f + 1800.0f * unit(rng), 150.0f + 1000.0f * unit(rng)};
        std::vector<Rect> windows(static_cast<std::size_t>(trial % 5));
        for (Rect& r : windows) {
            const glm::vec2 a{display.x * unit(rng), display.y * unit(rng)};
            r = {a.x, a.y, a.x + display.x * 0.4f * unit(rng), a.y + display.y * 0.4f * unit(rng)};
        }
        // Positions run from -0.5 to 1.2 times the display, so many remembered rectangles hang off
        // an edge.
        const glm::vec2 at{display.x * (1.7f * unit(rng) - 0.5f), display.y * (1.7f * unit(rng) - 0.5f)};
        const glm::vec2 p{display.x * unit(rng), display.y * unit(rng)};
        const std::vector<Rect> pointers{{p.x, p.y, p.x, p.y}};
        // Sizes from 50 to 650 can exceed a small display.
        const Rect remembered{at.x, at.y, at.x + 50.0f + 600.0f * unit(rng), at.y + 50.0f + 600.0f * unit(rng)};
        const Rect place = RememberedOrClearPlace(display, remembered, windows, pointers, MARGIN);

        const glm::vec2 size{remembered.Width(), remembered.Height()};
        // The expected kept place is rebuilt the same way: the same size, moved by KeptOnDisplay
        // to lie whole on the display.
        const glm::vec2 on = KeptOnDisplay({remembered.x0, remembered.y0}, size, display);
        const Rect whole_on{on.x, on.y, on.x + size.x, on.y + size.y};
        const std::string what = "trial " + std::to_string(trial) + ": display " + std::to_string(display.x) + " x " + std::to_string(display.y) +
                                 ", place (" + std::to_string(place.x0) + ", " + std::to_string(place.y0) + ") - (" + std::to_string(place.x1) +
                                 ", " + std::to_string(place.y1) + ")";
        // Only the windows decide whether the place is kept; the pointer does not.
        if (!CoversAny(whole_on, windows)) {
            ++kept_count;
            ASSERT_TRUE(SameRect(place, whole_on)) << what;
            continue;
        }
        // Once the place has to move, the pointer counts as taken too.
        std::vector<Rect> taken = windows;
        taken.push_back(pointers[0]);
        ASSERT_TRUE(ClearOfAll(place, display, taken)) << what;
        ASSERT_GT(place.Width(), 0.0f) << what;
        ASSERT_GT(place.Height(), 0.0f) << what;
        ASSERT_LE(place.Width(), size.x * 1.000001f) << what;
        ASSERT_LE(place.Height(), size.y * 1.000001f) << what;
    }
    // Both ways were taken often.
    EXPECT_GT(kept_count, 300);
    EXPECT_LT(kept_count, 2700);
}

}  // namespace
