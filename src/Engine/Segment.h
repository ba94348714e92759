#pragma once
// A line segment from `a` to `b`: division fronts, formations, reform orders, obstacle edges.
// Its normal is the direction turned by +90 degrees, (-dir.y, dir.x): the side formations face.
//
// A segment whose ends coincide has no direction: Direction and Normal give (0, 0) and
// ClosestPoint gives `a`, so such a segment never spreads NaN into the caller.
#include <glm/vec2.hpp>

struct Segment {
    glm::vec2 a{0.0f, 0.0f};
    glm::vec2 b{0.0f, 0.0f};

    Segment() = default;
    Segment(glm::vec2 start, glm::vec2 end) : a(start), b(end) {}

    float Length() const;
    float LengthSquared() const;
    glm::vec2 Direction() const;
    glm::vec2 Normal() const;
    glm::vec2 Midpoint() const { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
    Segment Translated(glm::vec2 d) const { return {a + d, b + d}; }

    // The point of the segment nearest to p; points beyond an end map to that end exactly.
    glm::vec2 ClosestPoint(glm::vec2 p) const;

    // Angle of the direction in [0, 2pi).
    float Angle() const;
};
