#include "Engine/VideoDriver.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoDriver, OnlyAnUnrequestedWindowlessDriverStopsTheGame) {
    struct Case {
        const char* driver;
        const char* requested;
        bool stop;
    };
    const Case cases[] = {
        {"x11", nullptr, false},
        {"wayland", "", false},
        {"offscreen", nullptr, true},
        {"dummy", nullptr, true},
        {"offscreen", "", true},
        {nullptr, nullptr, true},
        // Asked for by name: tests and tools that want no window get none.
        {"offscreen", "offscreen", false},
        {"dummy", "dummy", false},
        {"x11", "x11", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnrequestedWindowlessDriver(c.driver, c.requested), c.stop)
            << (c.driver ? c.driver : "(none)") << " with SDL_VIDEODRIVER=" << (c.requested ? c.requested : "(unset)");
    }
}

}  // namespace
