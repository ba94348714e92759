#include "Simulation/FieldSim/Server/Systems/StaticObstacleAvoidance.h"

#include <cmath>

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
} // namespace

ObstacleProbeHit ObstacleProbe(const KdTree& obstacles, glm::vec2 start, glm::vec2 dir, float length,
                               float obstacle_radius, float agent_radius)
{
    const glm::vec2 end = start + dir * length;
    const float width = agent_radius + obstacle_radius + systems::StaticObstacleAvoidance::PROBE_CLEARANCE;
    const glm::vec2 low = glm::min(start, end) - width;
    const glm::vec2 high = glm::max(start, end) + width;

    // Most nodes on the way down lie outside the widened box and so cannot be within `width` of the
    // probe: a box test skips their distance computation. The margin keeps rounding from ever
    // skipping a node the exact test would accept.
    const glm::vec2 near_low = low - BOX_MARGIN;
    const glm::vec2 near_high = high + BOX_MARGIN;

    ObstacleProbeHit hit;
    obstacles.Walk([&](const KdTree::node& n, u64 depth) {
        const glm::vec2 p(n.x, n.y);
        const bool near = p.x >= near_low.x && p.x <= near_high.x && p.y >= near_low.y && p.y <= near_high.y;
        if (const auto q = near ? ClosestPointWithinRadius(start, end, p, width) : std::nullopt) {
            const glm::vec2 to_best = start - glm::vec2(hit.obstacle.x, hit.obstacle.y);
            const glm::vec2 to_node = start - p;
            if (glm::dot(to_best, to_best) > glm::dot(to_node, to_node)) {
                hit.obstacle = n;
                hit.point = *q;
            }
        }
        // Enter a side only when the widened box around the probe reaches into it.
        const int axis = KdTree::SplitAxis(depth);
        const float split = KdTree::Coord(n, axis);
        return KdTree::Descend{split > low[axis], split < high[axis]};
    });
    return hit;
}

namespace systems {

void StaticObstacleAvoidance::step(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    Apply(ctx.reg, ctx.map.GetObstacleTree());
}

void StaticObstacleAvoidance::Apply(ecs::registry& reg, const KdTree& obstacles)
{
    const ecs::registry& readonly = reg;
    auto agents = reg.view<const component::position, const component::Health, component::physics,
                           const component::circle_collider>();
    ecs::parallel_each(agents, [&](ecs::entity e, const component::position& pos, const component::Health& health,
                                   component::physics& body, const component::circle_collider& collider) {
        if (health.IsDead()) return;
        const glm::vec2 p(pos.x, pos.y);
        const float r = collider.radius;

        const float touch = r + OBSTACLE_RADIUS;
        obstacles.QueryRadius(p, OVERLAP_QUERY_RADIUS, [&](const KdTree::node& o) {
            const float dx = o.x - p.x;
            const float dy = o.y - p.y;
            if (dx * dx + dy * dy <= touch * touch)
                ResolveStaticCollision(body, p, r, glm::vec2(o.x, o.y), OBSTACLE_RADIUS);
        });

        const glm::vec2 v = body.velocity;
        const float speed_sq = glm::dot(v, v);
        if (speed_sq < MIN_SPEED_SQ) return;
        const ObstacleProbeHit hit = ObstacleProbe(obstacles, p, v / std::sqrt(speed_sq), PROBE_LENGTH,
                                                   OBSTACLE_RADIUS, r);
        if (KdTree::IsEmpty(hit.obstacle)) return;
        const float max_speed = readonly.get<component::Movement>(e).GetMaxSpeed();
        body.force += ObstacleSteering(glm::vec2(hit.obstacle.x, hit.obstacle.y), hit.point, max_speed) * body.mass;
    });
}

} // namespace systems
