#pragma once
// A stand-in for the C library's rand() that is safe to call from many threads at once: the map
// builder draws from it, and its seed keys the draws of the battle's parallel loops
// (Engine/KeyedRandom.h).
#include "Engine/Types.h"

// Uniform in [0, RAND_MAX], from the calling thread's own generator. Every thread starts from the
// same state, so every thread draws the same sequence.
int ThreadRand();

// Restarts every thread's sequence, including threads already running, from a state derived from
// `seed`, at that thread's next ThreadRand call. Meant for tests that need reproducible draws.
void ReseedThreadRand(u32 seed);

// The seed of the sequences ThreadRand draws now: the last ReseedThreadRand's, or 1 (the C library's
// unseeded rand()). The keyed draws of parallel loops start from it too (Engine/KeyedRandom.h).
u32 ThreadRandSeed();
