/*
 * Provides small 2D helpers on glm vectors for the game logic: box and circle tests, segment
 * pushes, intercept aiming, hashing, random numbers, angles, easing, line fitting and convex
 * hulls. The functions do not depend on one another, except that the segment helpers go through
 * Segment::ClosestPoint and RandomFloat and KeyedRandom share FloatInRange. RandomU32 keeps its
 * xorshift state per thread, so every thread draws its own sequence from the same fixed starting
 * state.
 */
#include "Engine/MathKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Engine/Segment.h"

namespace {
// The unrepresentable-point marker; callers compare with isnan, but the bits are fixed anyway.
const float kNaN = std::bit_cast<float>(0x7FC00000u);
}  // namespace

// --- Points and circles against boxes ----------------------------------------------------------

bool PointInBox(glm::vec2 p, glm::vec2 min, glm::vec2 max) {
    // All edges are inclusive, and a box with min above max contains nothing.
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

bool PointInCircle(glm::vec2 p, glm::vec2 centre, float r) {
    const float dx = p.x - centre.x;
    const float dy = p.y - centre.y;
    // A point exactly on the circle counts as inside, unlike CircleRectOverlap's strict test.
    return r * r >= dx * dx + dy * dy;
}

bool CircleInsideRect(glm::vec2 centre, float r, glm::vec2 min, float width, float height) {
    return centre.x - r >= min.x && min.x + width >= centre.x + r && centre.y - r >= min.y && min.y + height >= centre.y + r;
}

bool CircleRectOverlap(glm::vec2 centre, float r, glm::vec2 min, float width, float height) {
    // Clamping the centre into the rectangle gives the rectangle's nearest point; a centre inside
    // gives distance 0. Take a 10x10 box at the origin, centre (13,5) and radius 4: the nearest
    // point is (10,5), and 9 < 16, so they overlap.
    const float qx = std::max(std::min(min.x + width, centre.x), min.x);
    const float qy = std::max(std::min(min.y + height, centre.y), min.y);
    const float dx = centre.x - qx;
    const float dy = centre.y - qy;
    return r * r > dx * dx + dy * dy;
}

glm::vec2 PushCircleOutOfRect(glm::vec2 centre, float r, glm::vec2 min, float width, float height) {
    const glm::vec2 q{std::max(std::min(min.x + width, centre.x), min.x), std::max(std::min(min.y + height, centre.y), min.y)};
    const glm::vec2 delta = q - centre;
    const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const float p = r - d;
    // A centre inside the rectangle has d = 0, and r - 0 == r, so it is returned unchanged, as is
    // any d too small to change r. Take box (0,0)-(10,10), centre (12,5) and r 4: q = (10,5), d =
    // 2 and p = 2, which moves the centre to (14,5).
    if (r - d == r || p <= 0.0f) return centre;
    return centre - delta * (1.0f / d) * p;
}

// --- Segments ----------------------------------------------------------------------------------

std::optional<glm::vec2> ClosestPointWithinRadius(glm::vec2 a, glm::vec2 b, glm::vec2 p, float r) {
    return ClosestPointWithinRadius(Segment(a, b), p, r);
}

std::optional<glm::vec2> ClosestPointWithinRadius(const Segment& segment, glm::vec2 p, float r) {
    const glm::vec2 q = segment.ClosestPoint(p);
    const float dy = q.y - p.y;
    const float dx = q.x - p.x;
    // Strict: a point at exactly distance r gives nothing.
    if (r * r - (dy * dy + dx * dx) > 0.0f) return q;
    return std::nullopt;
}

glm::vec2 PushPointFromSegment(const Segment& segment, glm::vec2 p, float r) {
    const glm::vec2 q = segment.ClosestPoint(p);
    const glm::vec2 to_q = q - p;
    const float d = std::sqrt(to_q.x * to_q.x + to_q.y * to_q.y);
    // A point on the segment has no direction to be pushed in.
    if (d == 0.0f) return p;
    // Moves p straight away from q until it is at distance r; with q at distance 1 and r 3, p
    // moves 2 further away.
    if (r - d > 0.0f) return p - to_q / d * (r - d);
    return p;
}

// --- Aiming ------------------------------------------------------------------------------------

glm::vec2 InterceptPoint(glm::vec2 shooter, float projectile_speed, glm::vec2 target, glm::vec2 target_velocity) {
    const glm::vec2 v = target_velocity;
    const glm::vec2 d = target - shooter;
    const float s = projectile_speed;
    // Solves |d + v t| = s t for the flight time t: (v·v − s²) t² + 2 (v·d) t + d·d = 0.
    const float qa = (v.x * v.x + v.y * v.y) - s * s;
    const float qb = 2.0f * (v.x * d.x + v.y * d.y);
    const float qc = d.x * d.x + d.y * d.y;

    float t1;
    float t2;
    if (std::abs(qa) < 1e-6f) {
        // Equal speeds: the quadratic degenerates to a linear equation.
        if (std::abs(qb) < 1e-6f) return {kNaN, kNaN};
        t1 = t2 = -qc / qb;
    } else {
        const float disc = qb * qb - 4.0f * qa * qc;
        // The negated test also rejects a NaN discriminant.
        if (!(disc >= 0.0f)) return {kNaN, kNaN};
        const float root = std::sqrt(disc);
        t1 = (-qb - root) / (2.0f * qa);
        t2 = (root - qb) / (2.0f * qa);
    }
    if (std::isnan(t1)) return {kNaN, kNaN};
    // Picks the earliest positive time. For a stationary target at (10,0) and speed 5: qa = -25,
    // qb = 0, qc = 100, roots 2 and -2, so t = 2, which gives (10,0). A t of 0 gives NaN.
    float t = std::min(t1, t2);
    if (t < 0.0f) t = std::max(t1, t2);
    if (t > 0.0f) return target + v * t;
    return {kNaN, kNaN};
}

// --- Hashing and random numbers ----------------------------------------------------------------

u32 Hash32(u32 x) {
    x = x * 747796405u + 2891336453u;
    x = x ^ (x >> ((x >> 28) + 4u));
    x = x * 277803737u;
    return x ^ (x >> 22);
}

namespace {
struct XorShiftState {
    u32 x = 123456789u;
    u32 y = 362436069u;
    u32 z = 521288629u;
};
thread_local XorShiftState t_random;
}  // namespace

u32 RandomU32() {
    XorShiftState& s = t_random;
    u32 t = s.x ^ (s.x << 16);
    t ^= t >> 5;
    t ^= t << 1;
    s.x = s.y;
    s.y = s.z;
    s.z = t ^ s.x ^ s.y;
    return s.z;
}

float RandomFloat(float a, float b) {
    return FloatInRange(RandomU32(), a, b);
}

// Converting u to float keeps 24 bits, so 0xFFFFFFFF becomes 2^32 and yields exactly b, while 0
// yields a; both ends are reachable.
float FloatInRange(u32 u, float a, float b) {
    return (b - a) * (static_cast<float>(u) * 0x1p-32f) + a;
}

// --- Angles ------------------------------------------------------------------------------------

namespace {
constexpr float kAtanA = std::bit_cast<float>(0x3F78EED2u);   // 0.9723941
constexpr float kAtanB = std::bit_cast<float>(0xBE448E01u);   // -0.19194795
constexpr float kPi = std::bit_cast<float>(0x40490FDBu);      // 3.1415927
constexpr float kHalfPi = std::bit_cast<float>(0x3FC90FDBu);  // 1.5707964
}  // namespace

// Approximates atan on [-1,1] as z(A + B z²) of the smaller-over-larger ratio. A negative x adds
// ±π, and |y| > |x| uses atan(z) = ±π/2 − atan(1/z). At (1,1) this gives 0.78044615.
float FastAtan2(float y, float x) {
    if (x == 0.0f) {
        if (y > 0.0f) return kHalfPi;
        if (y < 0.0f) return -kHalfPi;
        return 0.0f;
    }
    if (std::abs(x) >= std::abs(y)) {
        const float z = y / x;
        const float r = z * (kAtanA + kAtanB * (z * z));
        if (!std::signbit(x)) return r;
        return r + std::copysign(kPi, y);
    }
    const float z = x / y;
    return std::copysign(kHalfPi, y) - z * (kAtanA + kAtanB * (z * z));
}

float AngleFromY(glm::vec2 v) {
    // The swapped arguments measure the angle from +Y toward +X, so (1,0) gives π/2.
    const float angle = std::atan2(v.x, v.y);
    return std::isnan(angle) ? 0.0f : angle;
}

float Cross2D(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    // Positive when o, a, b turn counterclockwise with y up.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

glm::vec2 Midpoint(glm::vec2 a, glm::vec2 b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// --- Easing ------------------------------------------------------------------------------------

float SmoothStep(float e0, float e1, float x) {
    // Equal edges act as a step at e0 and avoid dividing by zero.
    if (e0 == e1) return x < e0 ? 0.0f : 1.0f;
    const float t = (x - e0) / (e1 - e0);
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t * t * (3.0f - 2.0f * t);
}

float AntiSmoothStep(float e0, float e1, float x) {
    if (e0 == e1) return x < e0 ? 0.0f : 1.0f;
    const float t = (x - e0) / (e1 - e0);
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    // Equals 2t minus smoothstep: steep at both ends and flat in the middle, with t = 0.25 giving
    // 0.34375 and t = 0.5 giving 0.5.
    return 2.0f * t - t * t * (3.0f - 2.0f * t);
}

// --- Line fit and convex hull ------------------------------------------------------------------

bool FitLine(glm::vec3& line, std::span<const glm::vec2> points) {
    // Least-squares fit of y = x·slope + intercept into line.x and line.y, with r² in line.z. For
    // (0,1), (1,3), (2,5): den = 6 and num = 12, so slope is 2, the intercept 1 and r² = 144/144 =
    // 1. It fails on all-equal x, and on all-equal y after slope and intercept have been written.
    if (points.size() < 2) return false;
    const float n = static_cast<float>(points.size());
    float sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f, syy = 0.0f;
    for (const glm::vec2& p : points) {
        sx += p.x;
        sy += p.y;
        sxx += p.x * p.x;
        sxy += p.x * p.y;
        syy += p.y * p.y;
    }
    const float den = sxx * n - sx * sx;
    if (den == 0.0f) return false;
    const float num = sxy * n - sx * sy;
    const float slope = num / den;
    line.x = slope;
    line.y = (sy - slope * sx) / n;
    const float den2 = den * (syy * n - sy * sy);
    if (den2 == 0.0f) return false;
    line.z = num * num / den2;
    return true;
}

glm::vec2 LinePointAt(const glm::vec3& line, float x) { return {x, line.x * x + line.y}; }

std::vector<glm::vec2> ConvexHull(std::span<glm::vec2> points) {
    std::vector<glm::vec2> hull;
    if (points.size() < 2) return hull;
    // Monotone chain: the caller's points are sorted in place, a lower chain and then an upper
    // chain are built, and the hull comes out counterclockwise with y up, without repeating its
    // first point.
    std::sort(points.begin(), points.end(), [](const glm::vec2& l, const glm::vec2& r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
    hull.reserve(points.size() + 1);
    // Removing on a zero cross product drops collinear and repeated points.
    for (const glm::vec2& p : points) {
        while (hull.size() >= 2 && Cross2D(hull[hull.size() - 2], hull.back(), p) <= 0.0f) hull.pop_back();
        hull.push_back(p);
    }
    // Upper-chain pops never reach below the last point of the lower chain.
    const std::size_t lower_size = hull.size() + 1;
    // Starts one before the last point, which already ends the lower chain.
    for (std::size_t i = points.size() - 1; i-- > 0;) {
        while (hull.size() >= lower_size && Cross2D(hull[hull.size() - 2], hull.back(), points[i]) <= 0.0f) hull.pop_back();
        hull.push_back(points[i]);
    }
    hull.pop_back();  // the chain ends where it began
    return hull;
}
