#include "Simulation/FieldSim/Server/Systems/Health.h"

#include <span>
#include <utility>

#include "Engine/Parallel.h"
#include "Engine/ScopedTimer.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Damage.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

void Health::step(SimContext& ctx) { step(ctx.reg, ctx.tick, ctx.dead_agents, ctx.agents_tree); }

void Health::step(ecs::registry& reg, u64 tick, std::vector<ecs::entity>& dead_agents, KdTree& agents_tree)
{
    ScopedTimer timer(&m_step_ms);

    // Every hit lands, also on a corpse (its hp only sinks further) and also when the attacker died
    // earlier in this tick. TakeDamage reports a death once, so an agent killed by a projectile
    // earlier in the tick is not listed again.
    // The buffers are walked by position, from the last to the first: most are empty, and this
    // serial walk should not look each one up by its entity.
    auto& buffers = reg.storage<component::MeleeAttackBuffer>();
    const std::span<const ecs::entity> attackers = buffers.data();
    for (std::size_t at = attackers.size(); at-- > 0;) {
        std::vector<ecs::entity>& targets = buffers.at(at).targets;
        if (targets.empty()) continue;
        const ecs::entity attacker = attackers[at];
        const i32 damage = DamagePoints(reg.get<component::MeleeWeapon>(attacker).m_damage);
        while (!targets.empty()) {
            const ecs::entity target = targets.back();
            if (reg.get<component::Health>(target).TakeDamage(damage, tick)) dead_agents.push_back(target);
            targets.pop_back();
        }
    }

    // The tree is built from these at the start of the next tick, so it holds the agents alive now,
    // where they stand before the borders correct them later in this tick. The build left the
    // buffer empty and keeps its capacity. Walked from the last member to the first, in parallel.
    const auto agents = std::as_const(reg).view<component::position, component::Health>();
    const std::span<const ecs::entity> walk = agents.leading();
    auto living = [&](std::size_t i) {
        const std::size_t at = walk.size() - 1 - i;
        const component::position* found = nullptr;
        agents.visit_at(walk[at], at, [&](const component::position& pos, const component::Health& health) {
            if (!health.IsDead()) found = &pos;
        });
        return found;
    };
    std::vector<KdTree::node>& points = agents_tree.m_points;
    points.resize(walk.size());
    const std::size_t kept = parallel::ParallelCompact(
        walk.size(), [&](std::size_t i) { return living(i) != nullptr; },
        [&](std::size_t i, std::size_t slot) {
            const component::position& pos = *living(i);
            points[slot] = {pos.x, pos.y, ecs::to_integral(walk[walk.size() - 1 - i])};
        });
    points.resize(kept);
}

} // namespace systems
