#include "Engine/ThreadRand.h"

#include <atomic>
#include <cstdlib>

namespace {

// A generation counter (high half) and the seed (low half) in one word, so a thread never sees a
// new generation with an old seed. The C library's unseeded rand() behaves as if seeded with 1.
std::atomic<u64> g_seed_tag{1};

struct ThreadState {
    u64 tag = ~u64{0};  // no generation yet
    u64 state = 0;
};
thread_local ThreadState t_rand;

// SplitMix64: full period over its 64-bit state and good statistical quality for a tiny generator.
u64 NextSplitMix(u64& state) {
    u64 z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

static_assert((RAND_MAX & (static_cast<unsigned long long>(RAND_MAX) + 1)) == 0, "RAND_MAX + 1 must be a power of two");

}  // namespace

int ThreadRand() {
    ThreadState& s = t_rand;
    const u64 tag = g_seed_tag.load(std::memory_order_relaxed);
    if (tag != s.tag) {
        s.tag = tag;
        u64 seed = static_cast<u32>(tag);
        s.state = NextSplitMix(seed);  // nearby seeds start far apart
    }
    return static_cast<int>((NextSplitMix(s.state) >> 32) & static_cast<u64>(RAND_MAX));
}

u32 ThreadRandSeed() {
    return static_cast<u32>(g_seed_tag.load(std::memory_order_relaxed));
}

void ReseedThreadRand(u32 seed) {
    u64 old_tag = g_seed_tag.load(std::memory_order_relaxed);
    u64 new_tag;
    do {
        new_tag = (((old_tag >> 32) + 1) << 32) | seed;
    } while (!g_seed_tag.compare_exchange_weak(old_tag, new_tag, std::memory_order_relaxed));
}
