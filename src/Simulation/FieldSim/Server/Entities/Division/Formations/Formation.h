#pragma once
// The shape of a division: `size` slots laid out in rows of `cols` behind a front line from a to b.
// Rows extend along the front's left-hand normal n = (-dir.y, dir.x), so the division faces -n; swapping
// a and b turns it around. Neighbouring slots are `separation` apart along the front and between rows.
//
// A plain value, copied freely (snapshots, markers, previews). Every operation that rebuilds the front
// keeps a and moves only b along the current direction.
//
// Degenerate input never produces NaN: a separation that is not a finite number at least
// MIN_SEPARATION is stored as MIN_SEPARATION; a zero-length or non-finite front keeps the last known
// direction (+x for a new formation), and a non-finite start point keeps the current one.
#include <glm/vec2.hpp>

#include <array>
#include <vector>

#include "Engine/Segment.h"
#include "Engine/Types.h"

class Formation {
public:
    static constexpr float MIN_SEPARATION = 0.001f;
    // Slack when deciding whether a front is as long as the whole division, or how many columns fit.
    static constexpr float FIT_TOLERANCE = 0.003f;

    Formation() = default;
    Formation(const Segment& front, i32 size, float separation);

    // Picks the column count that fits `s` and rebuilds the front from s.a along s: a front within
    // FIT_TOLERANCE of the division's one-rank width takes everyone in one rank; otherwise as many whole
    // columns as fit (at least one, at most size).
    void FitToSegment(const Segment& s);
    void SetCols(i32 n);               // cols = max(1, n)
    void SetSize(i32 n);               // size = max(0, n); cols lowered to at most the new size
    void SetSeparation(float x);
    void MoveTo(glm::vec2 p);          // the front's midpoint becomes p; a non-finite p is ignored

    const Segment& GetSegment() const { return m_segment; }
    i32 GetSize() const { return m_size; }
    i32 GetCols() const { return m_cols; }
    i32 GetRows() const;
    float GetSeparation() const { return m_separation; }
    float GetWidth() const;            // cols × separation
    float GetMaxWidth() const;         // size × separation: everyone in one rank
    float GetDepth() const;            // rows × separation
    glm::vec2 GetCenter() const;       // front midpoint + n × depth / 2

    // Strictly inside the rectangle: behind or on the front line, nearer to it than the depth, and not
    // level with or beyond either end of the front.
    bool Contains(glm::vec2 p) const;

    // One position per slot, in the order slot assignment and deployment rely on: full rows first, from
    // the front backwards, each from a towards b; a partial last row is centred on the front's midpoint.
    std::vector<glm::vec2> GetSlotPositions() const;

    // Front (a, b); side (b, b + n·depth); back (a + n·depth, b + n·depth); side (a, a + n·depth).
    std::array<Segment, 4> GetEdges() const;
    // a, b, b + n·depth, a + n·depth.
    std::array<glm::vec2, 4> GetCorners() const;

    void DrawImGui() const;

private:
    glm::vec2 Direction() const;
    glm::vec2 Normal() const;
    void Rebuild(float width);         // b = a + dir × width

    Segment m_segment;
    i32 m_size = 0;
    i32 m_cols = 1;
    float m_separation = 1.0f;
    // The direction of the last front that had one, for fronts that have collapsed to a point (a
    // formation of size 0 is 0 wide) and are later widened again.
    glm::vec2 m_dir{1.0f, 0.0f};
};
