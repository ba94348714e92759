#pragma once
// An axis-aligned rectangle given by its minimum corner (x0, y0) and maximum corner (x1, y1):
// deployment zones, selection boxes, map rectangles. Nothing reorders the corners, so a rectangle
// built with x1 < x0 has a negative width and contains nothing.
#include <glm/vec2.hpp>

#include <array>

struct Rect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    glm::vec2 Center() const { return {(x1 - x0) * 0.5f + x0, (y1 - y0) * 0.5f + y0}; }

    // Edges are inside.
    bool Contains(glm::vec2 p) const { return x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1; }

    // (x0, y0), (x1, y0), (x1, y1), (x0, y1).
    std::array<glm::vec2, 4> Corners() const { return {glm::vec2{x0, y0}, glm::vec2{x1, y0}, glm::vec2{x1, y1}, glm::vec2{x0, y1}}; }
};
