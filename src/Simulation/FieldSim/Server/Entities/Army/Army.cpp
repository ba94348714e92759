// Army: front width and geometry, the nearest enemy army, debug lines. What reads the divisions or
// gives them orders is in ArmyOrders.cpp.
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "Renderer/LineRenderer.h"
#include "Simulation/FieldSim/Server/SimContext.h"

Army::Army(std::vector<ecs::entity>&& divisions, const Segment& front, glm::vec2 center, i32 team)
    : m_divisions(std::move(divisions)), m_center(center), m_front(front), m_team(team)
{
}

float Army::FrontWidthFor(i32 soldiers)
{
    i32 divisor = 2;
    if (soldiers >= 1100) {
        divisor = 10;
    } else if (soldiers >= 200) {
        divisor = soldiers / 100;
    }
    const float width = static_cast<float>(soldiers) / static_cast<float>(divisor) * 0.5f;
    return std::min(width, MAX_FRONT_WIDTH);
}

Segment Army::GetFacingSegment(glm::vec2 target, float width) const
{
    const glm::vec2 away = m_center - target;
    const float length_sq = away.x * away.x + away.y * away.y;
    glm::vec2 d;
    if (length_sq > 0.0f && std::isfinite(length_sq)) {
        d = away / std::sqrt(length_sq);
    } else {
        // No direction to the target: keep facing the way the front does (ranks along its normal),
        // or the deployment facing when the front has collapsed to a point.
        d = m_front.Normal();
        if (d.x == 0.0f && d.y == 0.0f) d = glm::vec2(0.0f, 1.0f);
    }
    const glm::vec2 n(-d.y, d.x);
    const glm::vec2 half = n * (width * 0.5f);
    return Segment(m_center + half, m_center - half);
}

bool Army::NeedsToTurn(glm::vec2 target, float max_cos) const
{
    // Seen from where the army stands, not from its front: after an advance the front is the goal of
    // the march, which can lie level with or past the enemy while the army is still short of it.
    const glm::vec2 away = m_center - target;
    const float length_sq = away.x * away.x + away.y * away.y;
    if (length_sq < 1.0f) return false;
    const glm::vec2 u = away / std::sqrt(length_sq);
    // Signed: with the enemy behind, n · u is near −1 and the army must turn round, not march on.
    return glm::dot(m_front.Normal(), u) < max_cos;
}

ecs::entity Army::FindClosestEnemyArmy(SimContext& ctx, ecs::entity self) const
{
    ecs::entity best = ecs::null;
    float best_distance = 0.0f;
    for (const ecs::entity e : ctx.reg.view<Army>()) {
        if (e == self) continue;
        const Army& other = ctx.reg.get<Army>(e);
        if (other.m_team == m_team || !other.m_alive) continue;
        const float distance = glm::distance(other.m_center, m_center);
        if (best == ecs::null || distance < best_distance) {
            best = e;
            best_distance = distance;
        }
    }
    return best;
}

void Army::DebugDraw(LineRenderer& renderer) const
{
    DebugLines([&](glm::vec2 from, glm::vec2 to, u32 color) {
        renderer.AddLine(Line(LineVertex{glm::vec3(from, 0.0f), color}, LineVertex{glm::vec3(to, 0.0f), color}));
    });
}
