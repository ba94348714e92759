#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"

#include <limits>

#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentDraws.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/KdTree.h"

namespace AITask {

namespace {

// Calls found(node, entity, its team) for every enemy of agent strictly within radius, in the tree's
// pre-order. A bow's reach covers hundreds of soldiers, most of them the archer's own army: the team
// is asked first, so that a friend costs no look-up of his health, and both storages are looked up
// once rather than per soldier. The agent himself is of his own team.
template <class Found>
void ForEachEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree& agents, float radius, Found&& found)
{
    const auto& teams = reg.storage<component::Team>();
    const auto& health = reg.storage<component::Health>();
    const auto& pos = reg.get<const component::position>(agent);
    const i32 own_team = teams.get(agent).team;
    agents.QueryRadius(glm::vec2(pos.x, pos.y), radius, [&](const KdTree::node& n) {
        const ecs::entity e{n.id};
        const component::Team& team = teams.get(e);
        if (team.team == own_team) return;
        if (health.get(e).IsDead()) return;
        found(n, e, team);
    });
}

// A pick by reservoir sampling: the k-th candidate offered replaces the pick so far with a chance of
// 1 in k, which leaves each of n candidates picked with a chance of 1 in n, in one pass and without
// knowing n beforehand.
class Reservoir {
public:
    explicit Reservoir(KeyedRandom draws) : m_draws(draws) {}
    void Offer(ecs::entity e)
    {
        if (m_draws.NextBelow(++m_offered) == 0) m_pick = e;
    }
    ecs::entity Pick() const { return m_pick; }

private:
    KeyedRandom m_draws;
    u32 m_offered = 0;
    ecs::entity m_pick = ecs::null;
};

} // namespace

ecs::entity FindClosestEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius)
{
    const auto& pos = reg.get<const component::position>(agent);
    const glm::vec2 q(pos.x, pos.y);
    float best = std::numeric_limits<float>::infinity();
    ecs::entity result = ecs::null;
    ForEachEnemy(reg, agent, *agents, radius, [&](const KdTree::node& n, ecs::entity e, const component::Team&) {
        const glm::vec2 d = glm::vec2(n.x, n.y) - q;
        const float d2 = d.x * d.x + d.y * d.y;
        if (best > d2) { // strictly closer only: ties keep the first visited
            best = d2;
            result = e;
        }
    });
    return result;
}

ecs::entity FindRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius, u64 tick)
{
    Reservoir pick(DrawFor(tick, agent, Draw::ENEMY_PICK));
    ForEachEnemy(reg, agent, *agents, radius, [&](const KdTree::node&, ecs::entity e, const component::Team&) { pick.Offer(e); });
    return pick.Pick();
}

ecs::entity FindRandomEnemyOf(const ecs::registry& reg, ecs::entity agent, ecs::entity division, float radius,
                              u64 tick)
{
    const Division* listed = reg.try_get<Division>(division);
    if (listed == nullptr) return ecs::null;
    const auto& teams = reg.storage<component::Team>();
    const auto& health = reg.storage<component::Health>();
    const auto& positions = reg.storage<component::position>();
    const component::position& own = positions.get(agent);
    const i32 own_team = teams.get(agent).team;
    const KdTree::Ball ball(glm::vec2(own.x, own.y), radius);
    Reservoir pick(DrawFor(tick, agent, Draw::DIVISION_PICK));
    const std::vector<ecs::entity>& soldiers = listed->GetAgents();
    for (i32 i = 0; i < listed->GetAliveCount(); ++i) { // the rest fell in earlier ticks
        const ecs::entity e = soldiers[static_cast<std::size_t>(i)];
        if (e == agent || health.get(e).IsDead() || teams.get(e).team == own_team) continue;
        const component::position& p = positions.get(e);
        if (ball.Contains(KdTree::node{p.x, p.y, ecs::to_integral(e)})) pick.Offer(e);
    }
    return pick.Pick();
}

} // namespace AITask
