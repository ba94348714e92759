#include "Engine/KeyedRandom.h"

#include "Engine/MathKit.h"
#include "Engine/ThreadRand.h"

namespace {

// SplitMix64's increment (2^64 over the golden ratio) and finaliser: a bijection of 64-bit words in
// which every output bit depends on every input bit, so neighbouring keys and counters give
// unrelated numbers.
constexpr u64 GOLDEN = 0x9E3779B97F4A7C15ull;

u64 Mix(u64 z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

KeyedRandom::KeyedRandom(u64 tick, u32 entity, u32 purpose)
    : m_state(Mix(Mix(Mix(ThreadRandSeed() + GOLDEN) ^ tick) ^ ((static_cast<u64>(entity) << 32) | purpose)))
{
}

u32 KeyedRandom::NextU32()
{
    m_state += GOLDEN;
    return static_cast<u32>(Mix(m_state) >> 32);
}

u32 KeyedRandom::NextBelow(u32 n)
{
    return static_cast<u32>((static_cast<u64>(NextU32()) * n) >> 32);
}

float KeyedRandom::NextFloat(float a, float b)
{
    return FloatInRange(NextU32(), a, b);
}
