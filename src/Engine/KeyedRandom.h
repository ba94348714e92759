#pragma once
// Random numbers for the bodies of parallel loops. A body must not depend on how a loop's work is
// split among the workers (Engine/Parallel.h), so its chances cannot come from a generator kept per
// thread, whose next number goes to whichever body that thread happens to run. Here every number is
// a pure function of the game's seed (ThreadRandSeed: the rand() stand-in's, 1 unless a test
// reseeds it) and of what it is drawn for: a tick, an entity and a purpose. A seeded battle then
// replays bit for bit on any number of threads and from run to run.
//
//     KeyedRandom aim(tick, ecs::to_integral(agent), AIM); // this agent's aim in this tick
//     const float ex = aim.NextFloat(-a, a);
//     const float ey = aim.NextFloat(-a, a);
#include "Engine/Types.h"

class KeyedRandom {
public:
    // The stream drawn for `purpose` by `entity` in `tick`, under the current seed. Equal keys give
    // equal streams; streams of different keys have nothing in common.
    KeyedRandom(u64 tick, u32 entity, u32 purpose);

    // The stream's next number, uniform over all 32-bit values.
    u32 NextU32();
    // Uniform in [0, n) for n >= 1: the next number scaled down, so no division is spent on it.
    u32 NextBelow(u32 n);
    // Uniform in [a, b], both ends reachable, from the next number as RandomFloat converts its own.
    float NextFloat(float a, float b);

private:
    u64 m_state;
};
