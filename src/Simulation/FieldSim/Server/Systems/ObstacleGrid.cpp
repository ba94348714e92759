#include "Simulation/FieldSim/Server/Systems/ObstacleGrid.h"

#include <algorithm>
#include <cmath>

namespace {

struct Listed {
    u32 index;
    double x, y;
};

// The squared distance from (x, y) to the unit cell whose corner is (cx, cy).
double CellDistanceSq(double x, double y, double cx, double cy)
{
    const double dx = x < cx ? cx - x : (x > cx + 1.0 ? x - (cx + 1.0) : 0.0);
    const double dy = y < cy ? cy - y : (y > cy + 1.0 ? y - (cy + 1.0) : 0.0);
    return dx * dx + dy * dy;
}

} // namespace

void ObstacleGrid::Build(const KdTree& tree, float reach)
{
    m_built = true;
    m_usable = false;
    m_generation = tree.Generation();
    m_first.clear();
    m_nodes.clear();

    std::vector<Listed> listed;
    const KdTree::node* nodes = tree.Nodes().data();
    tree.Walk([&](const KdTree::node& n, u64) {
        listed.push_back({static_cast<u32>(&n - nodes), n.x, n.y});
        return KdTree::Descend{true, true};
    });
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const Listed& l = listed[k];
        if (!std::isfinite(l.x) || !std::isfinite(l.y)) return;
        min_x = k == 0 ? l.x : std::min(min_x, l.x);
        min_y = k == 0 ? l.y : std::min(min_y, l.y);
        max_x = k == 0 ? l.x : std::max(max_x, l.x);
        max_y = k == 0 ? l.y : std::max(max_y, l.y);
    }
    const double r = reach;
    const double span_x = std::floor(max_x + r) - std::floor(min_x - r) + 1.0;
    const double span_y = std::floor(max_y + r) - std::floor(min_y - r) + 1.0;
    if (!(span_x * span_y <= static_cast<double>(MAX_CELLS))) return;
    m_x0 = static_cast<i64>(std::floor(min_x - r));
    m_y0 = static_cast<i64>(std::floor(min_y - r));
    m_width = listed.empty() ? 0 : static_cast<i64>(span_x);
    m_height = listed.empty() ? 0 : static_cast<i64>(span_y);

    // Every cell within reach of each node, nodes in pre-order: counted, then written, so that each
    // cell's list keeps that order.
    auto for_cells = [&](const Listed& l, auto&& use) {
        for (i64 cx = static_cast<i64>(std::floor(l.x - r)); cx <= static_cast<i64>(std::floor(l.x + r)); ++cx)
            for (i64 cy = static_cast<i64>(std::floor(l.y - r)); cy <= static_cast<i64>(std::floor(l.y + r)); ++cy)
                if (CellDistanceSq(l.x, l.y, static_cast<double>(cx), static_cast<double>(cy)) <= r * r)
                    use(static_cast<std::size_t>((cx - m_x0) * m_height + (cy - m_y0)));
    };
    m_first.assign(static_cast<std::size_t>(m_width * m_height) + 1, 0);
    for (const Listed& l : listed) for_cells(l, [&](std::size_t cell) { ++m_first[cell + 1]; });
    for (std::size_t c = 1; c < m_first.size(); ++c) m_first[c] += m_first[c - 1];
    m_nodes.resize(m_first.back());
    std::vector<u32> next(m_first.begin(), m_first.end() - 1);
    for (const Listed& l : listed) for_cells(l, [&](std::size_t cell) { m_nodes[next[cell]++] = l.index; });
    m_usable = true;
}

namespace {
// The cell column or row of a coordinate: its floor as an integer, when that lies in [first, first +
// count); else -1. Without a call to floor: every agent asks twice a tick.
i64 CellIndex(float coordinate, i64 first, i64 count)
{
    const double c = coordinate;
    if (!(c >= static_cast<double>(first) && c < static_cast<double>(first + count))) return -1;
    i64 whole = static_cast<i64>(c); // toward zero; one less below zero unless c is whole
    if (c < static_cast<double>(whole)) --whole;
    return whole - first;
}
} // namespace

std::optional<std::span<const u32>> ObstacleGrid::Near(glm::vec2 p) const
{
    if (!m_usable || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    const i64 cx = CellIndex(p.x, m_x0, m_width);
    const i64 cy = CellIndex(p.y, m_y0, m_height);
    if (cx < 0 || cy < 0) return std::span<const u32>();
    const std::size_t cell = static_cast<std::size_t>(cx * m_height + cy);
    return std::span<const u32>(m_nodes.data() + m_first[cell], m_first[cell + 1] - m_first[cell]);
}
