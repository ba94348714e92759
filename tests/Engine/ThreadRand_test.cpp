/*
 * ThreadRand draws values in [0, RAND_MAX] from a stream kept per thread. ReseedThreadRand sets
 * the seed that every thread's stream restarts from. The tests check that one seed repeats one
 * sequence, that a new thread starts from the current seed, and that a reseed restarts a thread
 * already drawing. They also check the spread of values and that draws and reseeds can run at
 * once.
 */
#include "Engine/ThreadRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <set>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Engine/Parallel.h"

namespace {

// Makes n draws in a row on the calling thread.
std::vector<int> Draw(int n) {
    std::vector<int> v(n);
    for (int& x : v) x = ThreadRand();
    return v;
}

// The thread is joined before returning, so v is fully written when it is read.
std::vector<int> DrawOnNewThread(int n) {
    std::vector<int> v;
    std::thread([&] { v = Draw(n); }).join();
    return v;
}

TEST(ThreadRand, SameSeedSameSequence) {
    ReseedThreadRand(42);
    const std::vector<int> first = Draw(1000);
    ReseedThreadRand(42);
    EXPECT_EQ(Draw(1000), first);
    ReseedThreadRand(43);
    EXPECT_NE(Draw(1000), first);
    for (int x : first) {
        ASSERT_GE(x, 0);
        ASSERT_LE(x, RAND_MAX);
    }
}

TEST(ThreadRand, EveryThreadDrawsTheSameSequence) {
    ReseedThreadRand(9);
    const std::vector<int> here = Draw(200);
    EXPECT_EQ(DrawOnNewThread(200), here);
    EXPECT_EQ(DrawOnNewThread(200), here);
}

TEST(ThreadRand, ReseedRestartsThreadsAlreadyRunning) {
    // phase steps from 0 to 1 once the worker has drawn 50 values, then to 2 once the main thread
    // has reseeded. This makes the reseed fall between the worker's two batches.
    std::atomic<int> phase{0};
    std::vector<int> after_reseed;
    std::thread worker([&] {
        Draw(50);  // the worker's stream is well under way before the reseed
        phase = 1;
        while (phase.load() != 2) std::this_thread::yield();
        after_reseed = Draw(100);
    });
    while (phase.load() != 1) std::this_thread::yield();
    ReseedThreadRand(2024);
    phase = 2;
    worker.join();

    // Reseeding with the same seed lets the main thread draw the sequence the worker should have
    // restarted on.
    ReseedThreadRand(2024);
    EXPECT_EQ(after_reseed, Draw(100));
}

TEST(ThreadRand, ValuesAreSpreadEvenly) {
    ReseedThreadRand(1);
    constexpr int n = 160000;
    std::array<int, 16> buckets{};
    int odd = 0;
    for (int i = 0; i < n; ++i) {
        const int x = ThreadRand();
        // The bucket is x * 16 / (RAND_MAX + 1), computed in long long so that x * 16 and RAND_MAX
        // + 1 cannot overflow int. This maps 0..RAND_MAX onto 0..15.
        ++buckets[static_cast<std::size_t>(static_cast<long long>(x) * 16 / (static_cast<long long>(RAND_MAX) + 1))];
        odd += x & 1;
    }
    for (int count : buckets) {
        // Each bucket expects n / 16 = 10,000, so it must land strictly between 9,500 and 10,500.
        EXPECT_GT(count, n / 16 * 95 / 100);
        EXPECT_LT(count, n / 16 * 105 / 100);
    }
    // The odd count must lie within 1,600 of 80,000.
    EXPECT_NEAR(odd, n / 2, n / 100);
}

TEST(ThreadRand, ConcurrentDrawsAndReseeds) {
    constexpr int n = 200000;
    std::vector<int> values(n, -1);
    std::atomic<bool> done{false};
    std::thread reseeder([&] {
        for (u32 seed = 0; !done.load(); ++seed) {
            ReseedThreadRand(seed);
            std::this_thread::yield();
        }
    });
    parallel::ParallelFor(static_cast<std::size_t>(n), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) values[i] = ThreadRand();
    });
    done = true;
    reseeder.join();
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](int x) { return x >= 0 && x <= RAND_MAX; }));
    // The mix of seeds depends on timing, so only the range is checked, plus more than 2,000
    // distinct values.
    EXPECT_GT(std::set<int>(values.begin(), values.end()).size(), static_cast<std::size_t>(n / 100));
}

}  // namespace
