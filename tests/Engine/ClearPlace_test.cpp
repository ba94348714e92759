#include "Engine/ClearPlace.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr float MARGIN = 8.0f;
constexpr glm::vec2 DISPLAY{640.0f, 360.0f};

bool SameRect(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Closer than the margin to `r`, or over it.
bool Crowds(const Rect& place, const Rect& r) {
    return place.x0 < r.x1 + MARGIN && place.x1 > r.x0 - MARGIN && place.y0 < r.y1 + MARGIN && place.y1 > r.y0 - MARGIN;
}

::testing::AssertionResult ClearOfAll(const Rect& place, glm::vec2 display, const std::vector<Rect>& taken) {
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
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 3000; ++trial) {
        const glm::vec2 display{200.0f + 1800.0f * unit(rng), 150.0f + 1000.0f * unit(rng)};
        std::vector<Rect> taken(static_cast<std::size_t>(trial % 6));
        for (Rect& r : taken) {
            const glm::vec2 a{display.x * unit(rng), display.y * unit(rng)};
            const glm::vec2 size = trial % 5 == 0 ? glm::vec2(0.0f) : glm::vec2(display.x * 0.4f * unit(rng), display.y * 0.4f * unit(rng));
            r = {a.x, a.y, a.x + size.x, a.y + size.y};
        }
        const glm::vec2 wanted{50.0f + 500.0f * unit(rng), 50.0f + 500.0f * unit(rng)};
        const Rect place = FirstClearPlace(display, wanted, taken, MARGIN);
        ASSERT_TRUE(ClearOfAll(place, display, taken)) << "trial " << trial << ": display " << display.x << " x " << display.y << ", place ("
                                                      << place.x0 << ", " << place.y0 << ") - (" << place.x1 << ", " << place.y1 << ")";
        ASSERT_GT(place.Width(), 0.0f) << "trial " << trial;
        ASSERT_GT(place.Height(), 0.0f) << "trial " << trial;
        ASSERT_LE(place.Width(), wanted.x * 1.000001f) << "trial " << trial;
        ASSERT_LE(place.Height(), wanted.y * 1.000001f) << "trial " << trial;
    }
}

}  // namespace
