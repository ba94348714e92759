#include "Simulation/FieldSim/Server/Systems/Health.h"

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
    auto& buffers = reg.storage<component::MeleeAttackBuffer>();
    for (const ecs::entity attacker : buffers) {
        std::vector<ecs::entity>& targets = buffers.get(attacker).targets;
        if (targets.empty()) continue;
        const i32 damage = DamagePoints(reg.get<component::MeleeWeapon>(attacker).m_damage);
        while (!targets.empty()) {
            const ecs::entity target = targets.back();
            if (reg.get<component::Health>(target).TakeDamage(damage, tick)) dead_agents.push_back(target);
            targets.pop_back();
        }
    }

    // The tree is built from these at the start of the next tick, so it holds the agents alive now,
    // where they stand before the borders correct them later in this tick. The build left the
    // buffer empty and keeps its capacity.
    reg.view<component::position, component::Health>().each(
        [&](ecs::entity e, const component::position& pos, const component::Health& health) {
            if (!health.IsDead()) agents_tree.m_points.push_back({pos.x, pos.y, ecs::to_integral(e)});
        });
}

} // namespace systems
