#pragma once
// 2D gradient noise with a hashed gradient angle at every integer lattice point and a quintic fade,
// and its sum over octaves. Pure functions with no tables: a map is reproducible from its seed, on
// any thread. The mixed float/double arithmetic is deliberate and fixes every bit of the result.
#include <glm/vec2.hpp>

#include "Engine/Types.h"

// 0 at every integer lattice point, and for NaN or infinite input. Any finite input is fine: the
// lattice is indexed by the low 32 bits of the floored coordinate, so it repeats every 2^32 units.
float GradientNoise(float x, float y);

// Sum of `octaves` layers of GradientNoise, the frequency doubling and the amplitude halving per
// layer, with the seed shifting the sample point along the diagonal; returned as sum * 0.5 + 0.5.
// The sum is not normalised, so the result is centred on 0.5 but not confined to [0, 1].
// No octaves give 0.5.
float OctaveNoise(float x, float y, float frequency, i32 octaves, i32 seed);

// The unit gradient of lattice point (ix, iy).
glm::vec2 GridGradient(i32 ix, i32 iy);
// GridGradient(ix, iy) dotted with (x - ix, y - iy).
float GridGradientDot(i32 ix, i32 iy, float x, float y);
// a + fade(t) * (b - a), with the quintic fade 6t^5 - 15t^4 + 10t^3.
float FadeLerp(float a, float b, float t);
// GradientNoise(x + seed, y + seed) mapped from [-1, 1] to [0, 1].
float Noise01(float x, float y, i32 seed);
