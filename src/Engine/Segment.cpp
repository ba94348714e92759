/*
 * Plane geometry of a segment from a to b: length via its square, the unit direction and its
 * left-turned normal, the nearest point clamped to the ends, and the direction's angle folded into
 * [0, 2pi).
 */
#include "Engine/Segment.h"

#include <algorithm>
#include <cmath>

float Segment::LengthSquared() const {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

float Segment::Length() const { return std::sqrt(LengthSquared()); }

glm::vec2 Segment::Direction() const {
    const float length = Length();
    if (length == 0.0f) return {0.0f, 0.0f};
    return (b - a) * (1.0f / length);
}

glm::vec2 Segment::Normal() const {
    const glm::vec2 d = Direction();
    return {-d.y, d.x};
}

glm::vec2 Segment::ClosestPoint(glm::vec2 p) const {
    const glm::vec2 d = b - a;
    const float length_sq = d.x * d.x + d.y * d.y;
    if (length_sq == 0.0f) return a;
    // Clamping before the division makes points beyond an end land on it exactly.
    float t = (p.y - a.y) * d.y + (p.x - a.x) * d.x;
    // Clamping t to [0, length_sq] before dividing pins far points to an end: a=(0,0), b=(2,0),
    // p=(5,1) gives t=10, clamped to 4, then 4/4=1, so the result is exactly b.
    t = std::min(t, length_sq);
    t = std::max(t, 0.0f) / length_sq;
    return {d.x * t + a.x, t * d.y + a.y};
}

float Segment::Angle() const {
    const float angle = std::atan2(b.y - a.y, b.x - a.x);
    // atan2 yields (-pi, pi], so a negative angle is lifted by 2pi: pointing straight down, -pi/2
    // becomes 3pi/2.
    return angle < 0.0f ? angle + 6.2831855f : angle;
}
