#include "Engine/LogThrottle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(LogThrottle, LetsThroughEachDoublingOfTheCalls) {
    LogThrottle throttle;
    std::vector<int> due;
    for (int call = 1; call <= 1100; ++call)
        if (throttle.Due()) due.push_back(call);
    EXPECT_EQ(due, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}));
}

// Agents ask from the worker threads of the parallel loops: no call may be counted twice or lost.
TEST(LogThrottleThreads, CountsCallsFromManyThreadsOnce) {
    LogThrottle throttle;
    std::atomic<int> due{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 8192; ++i)
                if (throttle.Due()) due.fetch_add(1);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(due.load(), 17) << "65,536 calls: 1, 2, 4, ..., 65,536";
}

}  // namespace
