/*
 * Keeps a grid of unit cells, each free or blocked, and answers push-out, line-of-sight and path
 * queries against it. Cells are stored as m_cells[x][y] and numbered x × height + y. CellOf
 * truncates a position to a cell, and InBounds guards each direct access. SetBlocked raises
 * m_any_blocked, which lets PushOutCircle skip all work on a grid with no blocked cell. Raycast
 * and CellsOnSegment share Walk, a boundary-crossing traversal. ShortestPath runs Dijkstra over
 * GetNeighbours, and FindPath turns the resulting cells into cell-centre waypoints.
 */
#include "Simulation/FieldSim/Server/NavGrid.h"

#include <cmath>
#include <limits>

#include "Engine/MathKit.h"
#include "Renderer/LineRenderer.h"
#include "Renderer/QuadRenderer.h"

// A square grid is built through the general constructor with the same width and height.
NavGrid::NavGrid(glm::ivec2 origin, u32 n) : NavGrid(origin, n, n) {}

// The cells are width columns of height entries each, all starting FREE.
NavGrid::NavGrid(glm::ivec2 origin, u32 width, u32 height)
    : m_origin(origin), m_width(width), m_height(height), m_cells(width, std::vector<u8>(height, FREE))
{
}

NavGrid::Cell NavGrid::CellOf(glm::vec2 p)
{
    // Truncation toward zero; a coordinate no grid can reach (huge or NaN) maps far outside instead of
    // overflowing the conversion.
    auto trunc = [](float v) -> i64 {
        return std::fabs(v) < 1e15f ? static_cast<i64>(v) : std::numeric_limits<i64>::min();
    };
    return {trunc(p.x), trunc(p.y)};
}

bool NavGrid::InBounds(Cell c) const
{
    // Cells are held as i64, so the far-outside value CellOf returns for huge or NaN input fails
    // the c.x >= 0 test.
    return c.x >= 0 && c.y >= 0 && c.x < static_cast<i64>(m_width) && c.y < static_cast<i64>(m_height);
}

bool NavGrid::InBounds(i32 x, i32 y) const
{
    return InBounds(Cell{x, y});
}

bool NavGrid::IsBlocked(glm::vec2 p) const
{
    return Blocked(CellOf(p));
}

void NavGrid::SetBlocked(glm::vec2 p)
{
    const Cell c = CellOf(p);
    if (!InBounds(c)) return;
    // A position outside the grid is ignored; the grid never grows.
    m_cells[c.x][c.y] = BLOCKED;
    m_any_blocked = true;
}

glm::vec2 NavGrid::CellCoords(u32 i) const
{
    // This inverts the x × height + y numbering and gives the cell's corner. Example: i = 7 on a
    // grid of height 3 gives (2, 1).
    return glm::vec2(static_cast<float>(i / m_height), static_cast<float>(i % m_height));
}

bool NavGrid::IsDiagonalStep(u32 a, u32 b) const
{
    // By coordinates: number arithmetic alone would also call an edge step diagonal on a grid of
    // height 2, and wrap across column ends.
    const i64 dx = static_cast<i64>(b / m_height) - static_cast<i64>(a / m_height);
    const i64 dy = static_cast<i64>(b % m_height) - static_cast<i64>(a % m_height);
    return (dx == 1 || dx == -1) && (dy == 1 || dy == -1);
}

// --- Push-out ------------------------------------------------------------------------------------

void NavGrid::PushOutCircle(glm::vec2& position, glm::vec2& velocity) const
{
    if (!m_any_blocked) return; // a battle blocks no cell: every agent, every tick, would find none
    const Cell own = CellOf(position);
    // An agent circle lying wholly inside its own cell touches no other cell, so nothing can push
    // it.
    if (CircleInsideRect(position, AGENT_RADIUS, glm::vec2(own.x, own.y), 1.0f, 1.0f)) return;

    const float r = AGENT_RADIUS;
    const glm::vec2 p = position;
    // The probes are the corners and edge midpoints of the agent's bounding square, one for each
    // neighbour direction.
    const glm::vec2 probes[8] = {{p.x - r, p.y - r}, {p.x, p.y - r}, {p.x + r, p.y - r}, {p.x - r, p.y},
                                 {p.x + r, p.y},     {p.x - r, p.y + r}, {p.x, p.y + r}, {p.x + r, p.y + r}};
    // Each probe in a blocked cell pushes once, starting from the previous push.
    for (const glm::vec2 probe : probes) {
        const Cell c = CellOf(probe);
        // Only neighbouring cells push; the agent's own cell is skipped even when it is blocked.
        if ((c.x == own.x && c.y == own.y) || !Blocked(c)) continue;
        position = PushCircleOutOfRect(position, r, glm::vec2(c.x, c.y), 1.0f, 1.0f);
        // Velocity is damped once per pushing probe, so three blocked neighbours damp it three
        // times.
        velocity *= PUSH_DAMPING;
    }
}

// --- Ray and segment walks -----------------------------------------------------------------------

// Calls on_cell(cell, t) for each cell the segment passes, t being the distance travelled when it was
// entered, until on_cell returns false, the walk leaves the grid, or the next boundary is at or past
// the end. A zero-length segment visits its start cell only.
template <class OnCell>
void NavGrid::Walk(glm::vec2 from, glm::vec2 to, OnCell&& on_cell) const
{
    Cell c = CellOf(from);
    const glm::vec2 delta = to - from;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    if (!(length > 0.0f)) {
        if (InBounds(c)) on_cell(c, 0.0f);
        return;
    }
    // The direction is a unit vector, so t counts distance along the segment.
    const glm::vec2 d = delta / length;

    i64 step[2];
    float t_max[2], t_delta[2];
    for (int axis = 0; axis < 2; ++axis) {
        const float coord = from[axis];
        const float whole = std::trunc(coord);
        step[axis] = d[axis] < 0.0f ? -1 : 1;
        // A zero component gives an infinite step, so that axis never wins the comparison below.
        t_delta[axis] = std::fabs(1.0f / d[axis]);
        // frac is the distance to the next cell boundary in the step direction. Example: x = 2.3
        // gives 0.7 when moving right and 0.3 when moving left.
        const float frac = step[axis] < 0 ? coord - whole : whole + 1.0f - coord;
        t_max[axis] = frac * t_delta[axis];
    }

    float t = 0.0f;
    while (InBounds(c) && on_cell(c, t)) {
        // On a tie the walk steps along y.
        if (t_max[0] < t_max[1]) {
            c.x += step[0];
            t = t_max[0];
            t_max[0] += t_delta[0];
        } else {
            c.y += step[1];
            t = t_max[1];
            t_max[1] += t_delta[1];
        }
        // The cell entered at or past the end is never visited.
        if (t >= length) return;
    }
}

NavGrid::RaycastResult NavGrid::Raycast(glm::vec2 from, glm::vec2 to) const
{
    RaycastResult result{true, glm::vec2(0.0f)};
    const glm::vec2 delta = to - from;
    const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const glm::vec2 d = length > 0.0f ? delta / length : glm::vec2(0.0f);
    Walk(from, to, [&](Cell c, float t) {
        if (m_cells[c.x][c.y] != BLOCKED) return true;
        // The hit point is where the walk entered the blocked cell; a blocked start cell gives
        // `from` itself, at t = 0.
        result = {false, from + d * t};
        return false;
    });
    return result;
}

std::vector<u64> NavGrid::CellsOnSegment(glm::vec2 from, glm::vec2 to) const
{
    std::vector<u64> cells;
    Walk(from, to, [&](Cell c, float) {
        // The walk stops at the first blocked cell, so the list holds only the free cells before
        // it, numbered x × height + y.
        if (m_cells[c.x][c.y] == BLOCKED) return false;
        cells.push_back(static_cast<u64>(c.y) + static_cast<u64>(c.x) * m_height);
        return true;
    });
    return cells;
}

// --- Shortest paths ------------------------------------------------------------------------------

std::vector<u32> NavGrid::GetNeighbours(u32 cell) const
{
    const i64 x = cell / m_height, y = cell % m_height;
    auto free = [&](i64 cx, i64 cy) { return InBounds(Cell{cx, cy}) && m_cells[cx][cy] == FREE; };
    auto blocked = [&](i64 cx, i64 cy) { return Blocked(Cell{cx, cy}); };
    auto number = [&](i64 cx, i64 cy) { return static_cast<u32>(cy + cx * m_height); };

    std::vector<u32> out;
    const Cell edges[4] = {{x, y - 1}, {x - 1, y}, {x + 1, y}, {x, y + 1}};
    for (const Cell e : edges)
        if (free(e.x, e.y)) out.push_back(number(e.x, e.y));
    // A diagonal step never cuts the corner of a blocked cell.
    const Cell diagonals[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const Cell s : diagonals)
        if (free(x + s.x, y + s.y) && !blocked(x + s.x, y) && !blocked(x, y + s.y))
            out.push_back(number(x + s.x, y + s.y));
    return out;
}

std::vector<glm::vec2> NavGrid::ShortestPath(glm::vec2 from, glm::vec2 to) const
{
    const Cell sc = CellOf(from), gc = CellOf(to);
    if (!InBounds(sc) || !InBounds(gc)) return {};
    const u32 s = CellIndex(static_cast<u32>(sc.x), static_cast<u32>(sc.y));
    const u32 g = CellIndex(static_cast<u32>(gc.x), static_cast<u32>(gc.y));

    const std::size_t count = static_cast<std::size_t>(m_width) * m_height;
    std::vector<float> distance(count, std::numeric_limits<float>::max());
    std::vector<u32> previous(count, NO_CELL);
    std::vector<u8> closed(count, 0);
    std::vector<u32> open{s};
    distance[s] = 0.0f;

    while (!open.empty()) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < open.size(); ++i)
            if (distance[open[i]] < distance[open[best]]) best = i;
        const u32 u = open[best];
        // The chosen cell is swap-removed from the open list: the last entry moves into its slot.
        open[best] = open.back();
        open.pop_back();
        closed[u] = 1;
        // Once the goal is closed its distance is final, so the search stops there.
        if (u == g) break;
        for (const u32 v : GetNeighbours(u)) {
            if (closed[v]) continue;
            // The cost of a diagonal step approximates √2.
            const float step = IsDiagonalStep(u, v) ? 1.414f : 1.0f;
            if (distance[u] + step < distance[v]) {
                // previous[v] is still NO_CELL only if v was never reached, so each cell enters
                // the open list once; a cell already reached only has its distance lowered.
                if (previous[v] == NO_CELL) open.push_back(v);
                distance[v] = distance[u] + step;
                previous[v] = u;
            }
        }
    }

    std::vector<glm::vec2> path;
    // An unreached goal gives an empty path; when start and goal are the same cell, the path is
    // that one cell.
    if (previous[g] == NO_CELL && s != g) return path;
    // The path is read back through `previous`, so it lists the goal first and the start last.
    for (u32 c = g;; c = previous[c]) {
        path.push_back(CellCoords(c));
        if (c == s) break;
    }
    return path;
}

std::vector<glm::vec2> NavGrid::FindPath(glm::vec2 from, glm::vec2 to) const
{
    const Cell goal = CellOf(to);
    // A goal outside the grid or on a blocked cell is refused before any search.
    if (!InBounds(goal) || m_cells[goal.x][goal.y] == BLOCKED) return {};
    if (!InBounds(CellOf(from))) return {};
    std::vector<glm::vec2> path = ShortestPath(from, to);
    if (path.empty()) return path;
    // Each cell corner is moved to its cell's centre.
    for (glm::vec2& p : path) p += glm::vec2(0.5f);
    // The front is the goal cell, so it is replaced by the exact target; the start end stays a
    // cell centre.
    path.front() = to;
    return path;
}

void NavGrid::DrawDebug(LineRenderer& lines, QuadRenderer& quads) const
{
    // Lines and cells are drawn at two different depths, which keeps the two layers apart.
    constexpr float LINE_DEPTH = -9000.0f;
    constexpr float CELL_DEPTH = -9001.0f;
    DebugShapes(
        [&lines](glm::vec2 from, glm::vec2 to, u32 colour) {
            lines.AddLine(Line(LineVertex{glm::vec3(from, LINE_DEPTH), colour}, LineVertex{glm::vec3(to, LINE_DEPTH), colour}));
        },
        [&quads](glm::vec2 corner, u32 colour) {
            quads.AddRotatedRect(glm::vec3(corner, CELL_DEPTH), 1.0f, 1.0f, 0.0f, colour);
        });
}
