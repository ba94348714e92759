/*
 * Tests KeyedRandom, a generator built from a tick, an entity and a purpose number, whose output
 * also depends on the seed set by ReseedThreadRand. Each test reseeds first for that reason. The
 * tests check that a key gives the same stream every time and on any thread, and that changing any
 * part of the key or the seed changes the stream. They also check that the first draws of
 * neighbouring keys spread evenly, and that NextBelow and NextFloat stay within their bounds.
 */
#include "Engine/KeyedRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "Engine/Parallel.h"
#include "Engine/ThreadRand.h"

namespace {

// Groups the three constructor arguments so that the neighbour table can list keys that differ
// from the base key in a single field.
struct Key {
    u64 tick;
    u32 entity;
    u32 purpose;
};

// Builds a fresh generator for the key and returns its first n draws, so two calls with the same
// key and seed must give equal vectors.
std::vector<u32> Stream(const Key& k, int n)
{
    KeyedRandom draws(k.tick, k.entity, k.purpose);
    std::vector<u32> v(static_cast<std::size_t>(n));
    for (u32& x : v) x = draws.NextU32();
    return v;
}

TEST(KeyedRandom, AStreamDependsOnTheSeedAndEveryPartOfItsKey)
{
    ReseedThreadRand(5);
    const Key key{1000, 42, 3};
    const std::vector<u32> first = Stream(key, 16);
    EXPECT_EQ(Stream(key, 16), first);
    // All 16 draws being distinct shows that each NextU32 advances the state rather than repeating
    // one value.
    EXPECT_EQ(std::set<u32>(first.begin(), first.end()).size(), first.size()) << "a stream moves on";
    // Each neighbour changes one field by one step. The last one adds 2^32 to the tick, so it
    // shares the low 32 bits of 1000 and must still give a different stream.
    const Key neighbours[] = {{1001, 42, 3}, {999, 42, 3}, {1000, 43, 3}, {1000, 42, 4}, {1000 + (u64{1} << 32), 42, 3}};
    for (const Key& k : neighbours) {
        SCOPED_TRACE(k.tick);
        EXPECT_NE(Stream(k, 16), first);
    }
    // Changing the seed must change the stream, and going back to 5 must restore it exactly, so
    // the result depends on the seed value and not on earlier draws.
    ReseedThreadRand(6);
    EXPECT_NE(Stream(key, 16), first);
    ReseedThreadRand(5);
    EXPECT_EQ(Stream(key, 16), first);
}

// The loops that draw run on the workers: a key's numbers are the same whichever thread draws them,
// in whatever order the keys come.
TEST(KeyedRandom, TheSameOnEveryThreadInAnyOrder)
{
    ReseedThreadRand(1);
    constexpr std::size_t KEYS = 50000;
    std::vector<u32> serial(KEYS);
    // Key i maps to tick i / 100 and entity i % 100; for example, i = 12345 gives tick 123 and
    // entity 45. Each key draws one number.
    for (std::size_t i = 0; i < KEYS; ++i) serial[i] = KeyedRandom(i / 100, static_cast<u32>(i % 100), 1).NextU32();
    std::vector<u32> parallel_draws(KEYS);
    parallel::ParallelFor(KEYS, [&](std::size_t begin, std::size_t end) {
        // Each slice walks its indices backwards, so the draws differ from the serial loop in
        // order as well as in thread.
        for (std::size_t i = end; i-- > begin;)
            parallel_draws[i] = KeyedRandom(i / 100, static_cast<u32>(i % 100), 1).NextU32();
    });
    EXPECT_EQ(parallel_draws, serial);
}

// The tasks draw one or two numbers per key, for neighbouring ticks and entities: those first numbers
// must spread as evenly as a generator's sequence.
TEST(KeyedRandom, FirstNumbersOfNeighbouringKeysSpreadEvenly)
{
    ReseedThreadRand(1);
    constexpr int TICKS = 400, ENTITIES = 400;
    constexpr int N = TICKS * ENTITIES;
    std::array<int, 16> buckets{};
    std::array<int, 32> bits{};
    for (int t = 0; t < TICKS; ++t) {
        for (int e = 0; e < ENTITIES; ++e) {
            // Only the first number of each key is taken, which is the case the tasks rely on.
            const u32 x = KeyedRandom(static_cast<u64>(t), static_cast<u32>(e), 1).NextU32();
            // The top four bits choose one of 16 buckets. With 160000 draws each bucket expects
            // 10000, within N / 16 / 20 = 500.
            ++buckets[x >> 28];
            // Counts the ones at each bit position; each should be near 80000, within N / 100 =
            // 1600.
            for (int b = 0; b < 32; ++b) bits[static_cast<std::size_t>(b)] += static_cast<int>((x >> b) & 1u);
        }
    }
    for (int count : buckets) EXPECT_NEAR(count, N / 16, N / 16 / 20);
    for (int ones : bits) EXPECT_NEAR(ones, N / 2, N / 100);
}

TEST(KeyedRandom, BelowAndFloatKeepTheirRanges)
{
    ReseedThreadRand(1);
    KeyedRandom draws(7, 7, 7);
    std::array<int, 5> fifths{};
    constexpr int N = 100000;
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < N; ++i) {
        const u32 below = draws.NextBelow(5);
        ASSERT_LT(below, 5u);
        ++fifths[below];
        const float f = draws.NextFloat(-0.5f, 0.5f);
        ASSERT_GE(f, -0.5f);
        ASSERT_LE(f, 0.5f);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    // Each of the five values expects 20000 of the 100000 draws, within 1000.
    for (int count : fifths) EXPECT_NEAR(count, N / 5, N / 100);
    // Extremes within 0.01 of both ends show that the floats reach across the whole range, not
    // only its middle.
    EXPECT_LT(lowest, -0.49f);
    EXPECT_GT(highest, 0.49f);
    // With degenerate bounds, NextBelow(1) can only give 0, and an empty float range returns its
    // bound exactly.
    EXPECT_EQ(draws.NextBelow(1), 0u);
    EXPECT_EQ(draws.NextFloat(2.0f, 2.0f), 2.0f);
}

} // namespace
