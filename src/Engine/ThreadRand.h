#pragma once
// A stand-in for the C library's rand() that is safe to call from many threads at once: the map
// builder and agents looking for enemies from worker threads draw from it.
#include "Engine/Types.h"

// Uniform in [0, RAND_MAX], from the calling thread's own generator. Every thread starts from the
// same state, so every thread draws the same sequence.
int ThreadRand();

// Restarts every thread's sequence, including threads already running, from a state derived from
// `seed`, at that thread's next ThreadRand call. Meant for tests that need reproducible draws.
void ReseedThreadRand(u32 seed);
