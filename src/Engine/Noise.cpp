/*
 * Evaluates 2D gradient noise. GradientNoise floors each coordinate into the two lattice
 * coordinates around it. Dot takes each of the four corners' hashed unit gradient and dots it with
 * the offset from that corner. The four results are blended with the quintic Fade, first along x
 * and then along y. OctaveNoise, Noise01 and the public lattice helpers all go through the same
 * Gradient and Dot, and no state is kept between calls.
 */
#include "Engine/Noise.h"

#include <bit>
#include <cmath>

namespace {

// A lattice coordinate: the low 32 bits of the integer pick the gradient, the float value is where
// the point lies.
struct LatticeCoord {
    u32 key;
    float pos;
};

// floor(v) for finite v. Floats of magnitude 2^63 or more are multiples of 2^32 and have no low bits.
LatticeCoord FloorCoord(float v, int offset) {
    const double f = std::floor(static_cast<double>(v));
    // The i64 cast followed by the u32 cast keeps the low 32 bits in two's complement, so
    // floor(-1.5) = -2 gives key 0xFFFFFFFE. Adding the offset wraps in u32, which makes the
    // neighbour of key 0xFFFFFFFF key 0. The position is computed in double from f itself, not
    // from the key.
    const u32 low = std::abs(f) < 0x1p63 ? static_cast<u32>(static_cast<i64>(f)) : 0u;
    return {low + static_cast<u32>(offset), static_cast<float>(f + offset)};
}

LatticeCoord Coord(i32 i) { return {static_cast<u32>(i), static_cast<float>(i)}; }

glm::vec2 Gradient(u32 ix, u32 iy) {
    const u32 h0 = ix * 3284157443u;
    const u32 h1 = (iy ^ std::rotl(h0, 16)) * 1911520717u;
    const u32 h2 = (h0 ^ std::rotl(h1, 16)) * 2048419325u;
    // h2 * (pi / 2^31) maps the whole u32 range onto [0, 2pi), so every gradient is a unit vector
    // at an angle fixed by the hash.
    const float theta = static_cast<float>(static_cast<double>(h2) * (3.14159265 / 2147483648.0));
    return {static_cast<float>(std::cos(static_cast<double>(theta))), static_cast<float>(std::sin(static_cast<double>(theta)))};
}

float Dot(LatticeCoord ix, LatticeCoord iy, float x, float y) {
    const glm::vec2 g = Gradient(ix.key, iy.key);
    return (x - ix.pos) * g.x + (y - iy.pos) * g.y;
}

double Fade(float t) {
    const double d = t;
    return ((6.0 * d - 15.0) * d + 10.0) * d * d * d;
}

// (b - a) in float, the product and sum in double, rounded to float.
float Lerp(float a, float b, double t) { return static_cast<float>(static_cast<double>(b - a) * t + static_cast<double>(a)); }

}  // namespace

glm::vec2 GridGradient(i32 ix, i32 iy) { return Gradient(static_cast<u32>(ix), static_cast<u32>(iy)); }

float GridGradientDot(i32 ix, i32 iy, float x, float y) { return Dot(Coord(ix), Coord(iy), x, y); }

float GradientNoise(float x, float y) {
    // Rejecting non-finite input here keeps FloorCoord's finite-only precondition.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    const LatticeCoord x0 = FloorCoord(x, 0);
    const LatticeCoord x1 = FloorCoord(x, 1);
    const LatticeCoord y0 = FloorCoord(y, 0);
    const LatticeCoord y1 = FloorCoord(y, 1);
    const float sx = x - x0.pos;
    const float sy = y - y0.pos;

    const float n00 = Dot(x0, y0, x, y);
    const float n10 = Dot(x1, y0, x, y);
    const float n01 = Dot(x0, y1, x, y);
    const float n11 = Dot(x1, y1, x, y);

    // Fade(0) = 0, so at a lattice point the blend picks n00 alone. That value is 0 because its
    // offset is zero.
    const double fx = Fade(sx);
    const double fy = Fade(sy);
    const float a = Lerp(n00, n10, fx);
    const float b = Lerp(n01, n11, fx);
    return Lerp(a, b, fy);
}

float OctaveNoise(float x, float y, float frequency, i32 octaves, i32 seed) {
    // 0.5 is what the loop's empty sum of 0 would map to.
    if (octaves <= 0) return 0.5f;
    float sum = 0.0f;
    float amplitude = 1.0f;
    float f = frequency;
    const float s = static_cast<float>(seed);
    for (i32 i = 0; i < octaves; ++i) {
        // Each sample is taken before f doubles, so the first layer uses the given frequency.
        // Frequency 0.01 with 3 octaves samples at 0.01, 0.02 and 0.04 with amplitudes 1, 0.5 and
        // 0.25.
        const float n = GradientNoise(x * f + s, y * f + s);
        f = 2.0f * f;
        sum = sum + n * amplitude;
        amplitude = amplitude * 0.5f;
    }
    return sum * 0.5f + 0.5f;
}

// t is not clamped, so t outside [0, 1] extrapolates along the quintic.
float FadeLerp(float a, float b, float t) { return static_cast<float>(static_cast<double>(a) + Fade(t) * (static_cast<double>(b) - static_cast<double>(a))); }

float Noise01(float x, float y, i32 seed) {
    const float s = static_cast<float>(seed);
    return GradientNoise(x + s, y + s) * 0.5f + 0.5f;
}
