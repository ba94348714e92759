#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"

#include <limits>

#include <glm/vec2.hpp>

#include "Engine/ThreadRand.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/KdTree.h"

namespace AITask {

namespace {

// Calls found(node, entity) for every enemy of agent strictly within radius, in the tree's pre-order.
template <class Found>
void ForEachEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree& agents, float radius, Found&& found)
{
    const auto& pos = reg.get<const component::position>(agent);
    const i32 own_team = reg.get<const component::Team>(agent).team;
    agents.QueryRadius(glm::vec2(pos.x, pos.y), radius, [&](const KdTree::node& n) {
        const ecs::entity e{n.id};
        if (e == agent) return;
        if (reg.get<const component::Health>(e).IsDead()) return;
        if (reg.get<const component::Team>(e).team == own_team) return;
        found(n, e);
    });
}

} // namespace

ecs::entity FindClosestEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius)
{
    const auto& pos = reg.get<const component::position>(agent);
    const glm::vec2 q(pos.x, pos.y);
    float best = std::numeric_limits<float>::infinity();
    ecs::entity result = ecs::null;
    ForEachEnemy(reg, agent, *agents, radius, [&](const KdTree::node& n, ecs::entity e) {
        const glm::vec2 d = glm::vec2(n.x, n.y) - q;
        const float d2 = d.x * d.x + d.y * d.y;
        if (best > d2) { // strictly closer only: ties keep the first visited
            best = d2;
            result = e;
        }
    });
    return result;
}

namespace {

// Count, draw, then walk again to the drawn one: the same pick as indexing a list of the candidates
// that pass, without allocating one on a worker thread.
template <class Passes>
ecs::entity PickRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree& agents, float radius,
                            Passes&& passes)
{
    u32 count = 0;
    ForEachEnemy(reg, agent, agents, radius, [&](const KdTree::node&, ecs::entity e) { count += passes(e) ? 1 : 0; });
    if (count == 0) return ecs::null;
    const u32 pick = static_cast<u32>(ThreadRand()) % count;
    u32 seen = 0;
    ecs::entity result = ecs::null;
    ForEachEnemy(reg, agent, agents, radius, [&](const KdTree::node&, ecs::entity e) {
        if (passes(e) && seen++ == pick) result = e;
    });
    return result;
}

} // namespace

ecs::entity FindRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius)
{
    return PickRandomEnemy(reg, agent, *agents, radius, [](ecs::entity) { return true; });
}

ecs::entity FindRandomEnemyOf(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius,
                              ecs::entity division)
{
    return PickRandomEnemy(reg, agent, *agents, radius, [&](ecs::entity e) {
        return reg.get<const component::Team>(e).division == division;
    });
}

} // namespace AITask
