/*
 * Checks RingBuffer against expected storage. It keeps the last Capacity samples in place. Cursor
 * marks the slot the next Add overwrites, which is the oldest once the ring is full. Oldest(i)
 * reads from the oldest sample onward. A second test reads one field of each record through
 * StridedValue, with the record size as stride and the cursor as offset, as the graphs do.
 */
#include "Simulation/FieldSim/Client/RingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Gui/LinePlot.h"

namespace {

// Oldest(0) is the oldest sample and Oldest(Size() − 1) the newest.
std::vector<int> OldestFirst(const RingBuffer<int>& ring) {
    std::vector<int> out;
    for (i32 i = 0; i < ring.Size(); ++i) out.push_back(ring.Oldest(i));
    return out;
}

TEST(RingBuffer, KeepsTheLastCapacitySamplesOldestFirst) {
    struct Case {
        i32 capacity;
        int added;  // samples 1, 2, ... added
        std::vector<int> storage;
        i32 cursor;
        std::vector<int> oldest_first;
    };
    // With capacity 3, the fourth sample overwrites slot 0, giving {4, 2, 3}, and the cursor moves
    // to 1, where the oldest sample, 2, now sits. After six samples the cursor wraps back to 0.
    const Case cases[] = {
        {3, 0, {}, 0, {}},
        {3, 2, {1, 2}, 0, {1, 2}},
        {3, 3, {1, 2, 3}, 0, {1, 2, 3}},
        {3, 4, {4, 2, 3}, 1, {2, 3, 4}},
        {3, 5, {4, 5, 3}, 2, {3, 4, 5}},
        {3, 6, {4, 5, 6}, 0, {4, 5, 6}},
        {1, 4, {4}, 0, {4}},
        {0, 4, {}, 0, {}},    // a ring without room drops every sample
        {-5, 4, {}, 0, {}},
    };
    for (const Case& c : cases) {
        RingBuffer<int> ring(c.capacity);
        for (int v = 1; v <= c.added; ++v) ring.Add(v);
        const std::vector<int> storage(ring.Data(), ring.Data() + ring.Size());
        EXPECT_EQ(storage, c.storage) << "capacity " << c.capacity << ", added " << c.added;
        EXPECT_EQ(ring.Cursor(), c.cursor) << "capacity " << c.capacity << ", added " << c.added;
        EXPECT_EQ(OldestFirst(ring), c.oldest_first) << "capacity " << c.capacity << ", added " << c.added;
        EXPECT_LE(ring.Size(), ring.Capacity());
        if (!ring.Empty()) {
            EXPECT_EQ(ring.Newest(), c.added);
        }
    }
}

// The graphs read one field of the ring's records with the record size as stride and the cursor as
// offset; that must give the samples oldest first whatever the ring's state.
TEST(RingBuffer, PlotReadsAFieldOldestFirst) {
    struct FrameTimes {
        float frame_ms;
        float swap_ms;
    };
    // Eleven samples into four slots wrap the cursor more than twice, covering each cursor
    // position.
    RingBuffer<FrameTimes> ring(4);
    for (int n = 1; n <= 11; ++n) {
        ring.Add({static_cast<float>(n), static_cast<float>(-n)});
        std::vector<float> frame, swap;
        for (i32 i = 0; i < ring.Size(); ++i) {
            frame.push_back(StridedValue(&ring.Data()->frame_ms, ring.Size(), ring.Cursor(), sizeof(FrameTimes), i));
            swap.push_back(StridedValue(&ring.Data()->swap_ms, ring.Size(), ring.Cursor(), sizeof(FrameTimes), i));
        }
        std::vector<float> expected;
        // After n samples the graph must read max(1, n − 3) to n: after 11 that is 8, 9, 10, 11.
        for (int v = std::max(1, n - 3); v <= n; ++v) expected.push_back(static_cast<float>(v));
        EXPECT_EQ(frame, expected) << "after " << n;
        for (float& v : expected) v = -v;
        EXPECT_EQ(swap, expected) << "after " << n;
    }
}

}  // namespace
