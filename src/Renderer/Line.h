#pragma once
// Coloured line segments for the LineRenderer (GPU layout: 16-byte vertices).
#include <glm/vec3.hpp>

#include "Engine/Types.h"

struct LineVertex {
    glm::vec3 position;
    u32 color;
};
static_assert(sizeof(LineVertex) == 16);

struct Line {
    LineVertex start;
    LineVertex end;

    Line() = default;
    Line(const LineVertex& a, const LineVertex& b) : start(a), end(b) {}
    // From `start`, `length` units in the direction `angle_rad` (the end lies at z 0).
    Line(const glm::vec3& start_point, float angle_rad, float length, u32 color);
};
static_assert(sizeof(Line) == 32);
