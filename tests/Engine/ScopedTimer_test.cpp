/*
 * ElapsedMs turns a duration into float milliseconds after dropping any part below a whole
 * microsecond. ScopedTimer writes the length of its scope to the float it points at, and only when
 * it is destroyed.
 */
#include "Engine/ScopedTimer.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using std::chrono::nanoseconds;

TEST(ScopedTimer, DurationsTruncateToWholeMicroseconds) {
    struct Case {
        long long ns;
        float ms;
    };
    // For example, 1,999 ns keeps 1 µs, which gives 0.001 ms, and 999 ns keeps nothing, which
    // gives 0.
    const Case cases[] = {
        {2'500'000, 2.5f}, {999, 0.0f},         {1'000, 0.001f},      {1'999, 0.001f},
        {0, 0.0f},         {33'333'333, 33.333f}, {1'000'000'000, 1000.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ElapsedMs(nanoseconds(c.ns)), c.ms) << c.ns << " ns";
}

TEST(ScopedTimer, WritesTheScopeLengthWhenTheScopeEnds) {
    float ms = -1.0f;
    {
        ScopedTimer timer(&ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_EQ(ms, -1.0f) << "nothing is written before the scope ends";
    }
    // sleep_for waits at least the time asked, so the scope lasts 3 ms or more.
    EXPECT_GE(ms, 3.0f);
}

}  // namespace
