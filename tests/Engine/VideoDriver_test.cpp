#include "Engine/VideoDriver.h"

#include <gtest/gtest.h>

#include "Engine/Log.h"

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

// A display named but not opened (its X server gone, a stale setting) is told apart from none at all:
// telling that player to set DISPLAY would send them the wrong way.
TEST(VideoDriver, TheRefusalSaysWhetherADisplayWasNamed) {
    struct Case {
        const char* driver;
        const char* display;
        const char* said;
    };
    const Case cases[] = {
        {"offscreen", nullptr,
         "ENGINE ERROR: No display to open a window on: SDL fell back to its \"offscreen\" video driver, which shows "
         "nothing (set DISPLAY, or choose a driver with SDL_VIDEODRIVER)\n"},
        {"dummy", "",
         "ENGINE ERROR: No display to open a window on: SDL fell back to its \"dummy\" video driver, which shows "
         "nothing (set DISPLAY, or choose a driver with SDL_VIDEODRIVER)\n"},
        {"offscreen", ":47",
         "ENGINE ERROR: No display to open a window on: the display \":47\" that DISPLAY names could not be opened, "
         "and SDL fell back to its \"offscreen\" video driver, which shows nothing (start its X server or set "
         "DISPLAY to a display that runs, or choose a driver with SDL_VIDEODRIVER)\n"},
        {nullptr, "gone:0",
         "ENGINE ERROR: No display to open a window on: the display \"gone:0\" that DISPLAY names could not be "
         "opened, and SDL fell back to its \"\" video driver, which shows nothing (start its X server or set "
         "DISPLAY to a display that runs, or choose a driver with SDL_VIDEODRIVER)\n"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        LogNoDisplay(c.driver, c.display);
        EXPECT_EQ(log.Text(), c.said);
    }
}

}  // namespace
