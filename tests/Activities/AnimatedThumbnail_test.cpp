#include "Activities/AnimatedThumbnail.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimatedThumbnail, FrameShownForACounter) {
    struct Case {
        const char* name;
        i32 start;
        i32 len;
        u64 k;
        u32 frame;
    };
    const Case cases[] = {
        {"first frame", 4, 3, 0, 4},
        {"inside the range", 4, 3, 2, 6},
        {"wraps to the start", 4, 3, 3, 4},
        {"far on", 4, 3, 1000, 5},
        {"single frame", 9, 1, 57, 9},
        // A zero length would divide by zero; the start frame stands still instead.
        {"zero length", 4, 0, 5, 4},
        {"negative length", 4, -2, 5, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(ThumbnailFrame(c.start, c.len, c.k), c.frame) << c.name;
}

TEST(AnimatedThumbnail, ClockStepsAtMostOncePerGuiFrame) {
    // Speed 4: one step once more than 0.1333 s has gathered.
    struct Call {
        i32 gui_frame;
        float dt;
        u64 count;  // after the call
    };
    const Call calls[] = {
        {1, 0.10f, 0},
        {1, 0.10f, 0},  // same GUI frame: not added again
        {1, 0.10f, 0},
        {2, 0.05f, 1},  // 0.15 > 0.1333: one step, the sum restarts
        {2, 0.50f, 1},  // however many thumbnails ask in this frame
        {3, 0.50f, 2},  // a long frame still gives one step only
        {4, 0.13f, 2},
        {5, 0.01f, 3},
    };
    ThumbnailClock clock;
    for (const Call& c : calls) EXPECT_EQ(clock.Advance(c.gui_frame, c.dt, 4.0f), c.count) << "frame " << c.gui_frame;
    EXPECT_EQ(clock.Count(), 3u);
}

TEST(AnimatedThumbnail, SpeedScalesTheStep) {
    ThumbnailClock slow;
    ThumbnailClock fast;
    for (i32 frame = 0; frame < 60; ++frame) {
        slow.Advance(frame, 1.0f / 60.0f, 4.0f);
        fast.Advance(frame, 1.0f / 60.0f, 1.0f);
    }
    // One second at 60 frames: at speed 1 every second frame steps (2/60 > 0.03333), at speed 4 every
    // eighth (8/60 > 0.13332).
    EXPECT_EQ(fast.Count(), 30u);
    EXPECT_EQ(slow.Count(), 7u);
}

}  // namespace
