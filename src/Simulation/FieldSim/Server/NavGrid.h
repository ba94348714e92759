#pragma once
// Occupancy grid of unit cells over the battle field, each free or blocked.
//
// Sections: construction and cells; push-out; ray and segment walks; shortest paths; debug geometry.
//
// World point (x, y) lies in cell (x, y) truncated toward zero. Cells are numbered y + x * height
// (column by column). The borders system asks the grid for the field's size and lets it push agents out
// of blocked cells from its parallel loop; nothing writes cells during a tick.
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Colors.h"
#include "Engine/Types.h"

class LineRenderer;
class QuadRenderer;

class NavGrid {
public:
    static constexpr u8 FREE = 1;
    static constexpr u8 BLOCKED = 2;
    static constexpr float AGENT_RADIUS = 0.25f; // the body pushed out of blocked cells
    static constexpr float PUSH_DAMPING = 0.97f; // velocity factor per push
    static constexpr u32 NO_CELL = 0xFFFFFFFFu;

    struct RaycastResult {
        bool clear;       // nothing blocked between from and to
        glm::vec2 point;  // where the ray entered the first blocked cell; (0, 0) when clear
    };

    // A square grid of n by n free cells.
    NavGrid(glm::ivec2 origin, u32 n);
    NavGrid(glm::ivec2 origin, u32 width, u32 height);

    u32 GetWidth() const { return m_width; }
    u32 GetHeight() const { return m_height; }
    glm::ivec2 GetOrigin() const { return m_origin; }

    bool InBounds(i32 x, i32 y) const;
    // False outside the grid.
    bool IsBlocked(glm::vec2 p) const;
    // Does nothing outside the grid.
    void SetBlocked(glm::vec2 p);

    u32 CellIndex(u32 x, u32 y) const { return y + x * m_height; }
    glm::vec2 CellCoords(u32 i) const;
    // b is one of a's four diagonal neighbours.
    bool IsDiagonalStep(u32 a, u32 b) const;

    // Moves a circle of radius 0.25 at position out of the blocked cells around it, damping velocity by
    // 0.97 for each of its eight probe points that lies in a blocked cell. A circle wholly inside its
    // own cell is left alone.
    void PushOutCircle(glm::vec2& position, glm::vec2& velocity) const;

    // Walks the cells along from-to; the first blocked one ends it. from == to tests the start cell.
    RaycastResult Raycast(glm::vec2 from, glm::vec2 to) const;
    // Numbers of the free cells along from-to in walk order, up to the first blocked or outside cell.
    std::vector<u64> CellsOnSegment(glm::vec2 from, glm::vec2 to) const;

    // Free edge neighbours, then free diagonal ones whose two touching edge neighbours are not blocked.
    std::vector<u32> GetNeighbours(u32 cell) const;
    // Cell coordinates from to's cell back to from's; empty when unreachable or either end is outside.
    std::vector<glm::vec2> ShortestPath(glm::vec2 from, glm::vec2 to) const;
    // Waypoints from the destination (exactly to) back to the start's cell centre, so that a follower
    // takes the next one from the back. Empty when either end is outside, to is blocked, or no path.
    std::vector<glm::vec2> FindPath(glm::vec2 from, glm::vec2 to) const;

    // Grid lines at depth -9000 in opaque red as line(from, to, colour); then each blocked cell, x outer,
    // y inner, as cell(corner, colour) for a unit quad at depth -9001.
    template <class EmitLine, class EmitCell>
    void DebugShapes(EmitLine&& line, EmitCell&& cell) const;
    // Queues those shapes on the line and quad renderers.
    void DrawDebug(LineRenderer& lines, QuadRenderer& quads) const;

private:
    struct Cell {
        i64 x, y;
    };
    static Cell CellOf(glm::vec2 p);
    bool InBounds(Cell c) const;
    bool Blocked(Cell c) const { return InBounds(c) && m_cells[c.x][c.y] == BLOCKED; }
    template <class OnCell>
    void Walk(glm::vec2 from, glm::vec2 to, OnCell&& on_cell) const;

    glm::ivec2 m_origin;
    u32 m_width;
    u32 m_height;
    std::vector<std::vector<u8>> m_cells; // [x][y]
    bool m_any_blocked = false;           // set by the first SetBlocked; cells are never freed again
};

template <class EmitLine, class EmitCell>
void NavGrid::DebugShapes(EmitLine&& line, EmitCell&& cell) const
{
    constexpr u32 LINE_COLOUR = 0xFF0000FFu;
    const float ox = static_cast<float>(m_origin.x), oy = static_cast<float>(m_origin.y);
    for (u32 i = 0; i <= m_width; ++i)
        line(glm::vec2(ox + i, oy), glm::vec2(ox + i, oy + m_height), LINE_COLOUR);
    for (u32 j = 0; j <= m_height; ++j)
        line(glm::vec2(ox, oy + j), glm::vec2(ox + m_width, oy + j), LINE_COLOUR);
    for (u32 x = 0; x < m_width; ++x)
        for (u32 y = 0; y < m_height; ++y)
            if (m_cells[x][y] == BLOCKED) cell(glm::vec2(x, y), PALETTE_3);
}
