#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"

#include <limits>

#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentDraws.h"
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

RandomEnemies FindRandomEnemies(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius,
                                ecs::entity division, u64 tick)
{
    // One walk for both picks: a bow's reach covers hundreds of soldiers in a battle's crowd, and
    // counting the candidates first, then walking again to the drawn one, walked it twice for each.
    Reservoir any(DrawFor(tick, agent, Draw::ENEMY_PICK));
    Reservoir of_division(DrawFor(tick, agent, Draw::DIVISION_PICK));
    const bool asked = !ecs::is_null(division);
    ForEachEnemy(reg, agent, *agents, radius, [&](const KdTree::node&, ecs::entity e, const component::Team& team) {
        any.Offer(e);
        if (asked && team.division == division) of_division.Offer(e);
    });
    return {any.Pick(), of_division.Pick()};
}

ecs::entity FindRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius, u64 tick)
{
    return FindRandomEnemies(reg, agent, agents, radius, ecs::null, tick).any;
}

ecs::entity FindRandomEnemyOf(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius,
                              ecs::entity division, u64 tick)
{
    return FindRandomEnemies(reg, agent, agents, radius, division, tick).of_division;
}

} // namespace AITask
