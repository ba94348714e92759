#include "Simulation/FieldSim/Server/Systems/StaticObstacleAvoidance.h"

#include <cmath>
#include <optional>
#include <span>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "ECS/Parallel.h"
#include "Engine/MathKit.h"
#include "Engine/ScopedTimer.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/SimContext.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace {

constexpr float BOX_MARGIN = 0.01f;

// One look-ahead probe: its widened segment, the rule by which its walk enters a node's children, and
// the nearest obstacle found so far.
class ProbeSweep {
public:
    ProbeSweep(glm::vec2 start, glm::vec2 dir, float length, float obstacle_radius, float agent_radius)
        : m_start(start), m_end(start + dir * length),
          m_width(agent_radius + obstacle_radius + systems::StaticObstacleAvoidance::PROBE_CLEARANCE),
          m_low(glm::min(start, m_end) - m_width), m_high(glm::max(start, m_end) + m_width),
          // Most nodes on the way down lie outside the widened box and so cannot be within `width` of
          // the probe: a box test skips their distance computation. The margin keeps rounding from
          // ever skipping a node the exact test would accept.
          m_near_low(m_low - BOX_MARGIN), m_near_high(m_high + BOX_MARGIN)
    {
    }

    // The closest point of the probe to n, when n comes within the width and lies strictly nearer to
    // the start than the best so far.
    std::optional<glm::vec2> Improves(const KdTree::node& n) const
    {
        const glm::vec2 p(n.x, n.y);
        const bool near = p.x >= m_near_low.x && p.x <= m_near_high.x && p.y >= m_near_low.y && p.y <= m_near_high.y;
        if (!near) return std::nullopt;
        const auto q = ClosestPointWithinRadius(m_start, m_end, p, m_width);
        if (!q) return std::nullopt;
        const glm::vec2 to_best = m_start - glm::vec2(m_hit.obstacle.x, m_hit.obstacle.y);
        const glm::vec2 to_node = m_start - p;
        if (!(glm::dot(to_best, to_best) > glm::dot(to_node, to_node))) return std::nullopt;
        return q;
    }
    void Take(const KdTree::node& n, glm::vec2 point)
    {
        m_hit.obstacle = n;
        m_hit.point = point;
    }
    // Enter a side only when the widened box around the probe reaches into it.
    KdTree::Descend Enter(const KdTree::node& n, u64 depth) const
    {
        const int axis = KdTree::SplitAxis(depth);
        const float split = KdTree::Coord(n, axis);
        return KdTree::Descend{split > m_low[axis], split < m_high[axis]};
    }
    const ObstacleProbeHit& Hit() const { return m_hit; }

private:
    glm::vec2 m_start, m_end;
    float m_width;
    glm::vec2 m_low, m_high;
    glm::vec2 m_near_low, m_near_high;
    ObstacleProbeHit m_hit;
};

} // namespace

ObstacleProbeHit ObstacleProbe(const KdTree& obstacles, glm::vec2 start, glm::vec2 dir, float length,
                               float obstacle_radius, float agent_radius)
{
    ProbeSweep sweep(start, dir, length, obstacle_radius, agent_radius);
    obstacles.Walk([&](const KdTree::node& n, u64 depth) {
        if (const auto q = sweep.Improves(n)) sweep.Take(n, *q);
        return sweep.Enter(n, depth);
    });
    return sweep.Hit();
}

namespace systems {

void StaticObstacleAvoidance::step(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    const KdTree& obstacles = ctx.map.GetObstacleTree();
    if (!m_grid.IsFor(obstacles)) m_grid.Build(obstacles, GRID_REACH);
    Apply(ctx.reg, obstacles, &m_grid);
}

namespace {

// What one agent meets of the obstacles: through the tree's walks, or through the grid's short list
// of the agent's cell. A list names the tree's nodes in pre-order, and a node counts only when the
// tree's walk would have reached it, so both ways give the same forces in the same order.
class Surroundings {
public:
    Surroundings(const KdTree& tree, const ObstacleGrid* grid, glm::vec2 p, float agent_radius) : m_tree(tree)
    {
        if (grid && grid->IsFor(tree) && agent_radius <= StaticObstacleAvoidance::GRID_AGENT_RADIUS)
            m_near = grid->Near(p);
    }

    // on_overlap(node) for every obstacle strictly within the overlap radius of p, in pre-order.
    template <class OnOverlap>
    void Overlapping(glm::vec2 p, OnOverlap&& on_overlap) const
    {
        if (!m_near) {
            m_tree.QueryRadius(p, StaticObstacleAvoidance::OVERLAP_QUERY_RADIUS, on_overlap);
            return;
        }
        const KdTree::Ball ball(p, StaticObstacleAvoidance::OVERLAP_QUERY_RADIUS);
        const auto enter = [&ball](const KdTree::node& n, u64 depth) { return ball.Enter(n, depth); };
        for (const u32 index : *m_near) {
            const KdTree::node& o = m_tree.Nodes()[index];
            if (ball.Contains(o) && m_tree.Reaches(index, enter)) on_overlap(o);
        }
    }

    ObstacleProbeHit Probe(glm::vec2 start, glm::vec2 dir, float agent_radius) const
    {
        if (!m_near)
            return ObstacleProbe(m_tree, start, dir, StaticObstacleAvoidance::PROBE_LENGTH,
                                 StaticObstacleAvoidance::OBSTACLE_RADIUS, agent_radius);
        ProbeSweep sweep(start, dir, StaticObstacleAvoidance::PROBE_LENGTH, StaticObstacleAvoidance::OBSTACLE_RADIUS,
                         agent_radius);
        const auto enter = [&sweep](const KdTree::node& n, u64 depth) { return sweep.Enter(n, depth); };
        for (const u32 index : *m_near) {
            const KdTree::node& o = m_tree.Nodes()[index];
            if (const auto q = sweep.Improves(o); q && m_tree.Reaches(index, enter)) sweep.Take(o, *q);
        }
        return sweep.Hit();
    }

private:
    const KdTree& m_tree;
    std::optional<std::span<const u32>> m_near;
};

} // namespace

void StaticObstacleAvoidance::Apply(ecs::registry& reg, const KdTree& obstacles, const ObstacleGrid* grid)
{
    const ecs::registry& readonly = reg;
    auto agents = reg.view<const component::position, const component::Health, component::physics,
                           const component::circle_collider>();
    ecs::parallel_each(agents, [&](ecs::entity e, const component::position& pos, const component::Health& health,
                                   component::physics& body, const component::circle_collider& collider) {
        if (health.IsDead()) return;
        const glm::vec2 p(pos.x, pos.y);
        const float r = collider.radius;
        const Surroundings around(obstacles, grid, p, r);

        const float touch = r + OBSTACLE_RADIUS;
        around.Overlapping(p, [&](const KdTree::node& o) {
            const float dx = o.x - p.x;
            const float dy = o.y - p.y;
            if (dx * dx + dy * dy <= touch * touch)
                ResolveStaticCollision(body, p, r, glm::vec2(o.x, o.y), OBSTACLE_RADIUS);
        });

        const glm::vec2 v = body.velocity;
        const float speed_sq = glm::dot(v, v);
        if (speed_sq < MIN_SPEED_SQ) return;
        const ObstacleProbeHit hit = around.Probe(p, v / std::sqrt(speed_sq), r);
        if (KdTree::IsEmpty(hit.obstacle)) return;
        const float max_speed = readonly.get<component::Movement>(e).GetMaxSpeed();
        body.force += ObstacleSteering(glm::vec2(hit.obstacle.x, hit.obstacle.y), hit.point, max_speed) * body.mass;
    });
}

} // namespace systems
