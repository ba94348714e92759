#include "Simulation/FieldSim/Server/Systems/Health.h"

#include <atomic>
#include <cmath>
#include <span>
#include <utility>

#include "Engine/Parallel.h"
#include "Engine/ScopedTimer.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Damage.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/KdTreeOrder.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

void Health::step(SimContext& ctx) { step(ctx.reg, ctx.tick, ctx.dead_agents, ctx.agents_tree); }

void Health::step(ecs::registry& reg, u64 tick, std::vector<ecs::entity>& dead_agents, KdTree& agents_tree)
{
    ScopedTimer timer(&m_step_ms);

    // Every hit lands, also on a corpse (its hp only sinks further) and also when the attacker died
    // earlier in this tick. TakeDamage reports a death once, so an agent killed by a projectile
    // earlier in the tick is not listed again.
    // The buffers are dealt by position, from the last to the first. Most are empty: the workers
    // list the others, in that order, and only those are walked here.
    auto& buffers = reg.storage<component::MeleeAttackBuffer>();
    const std::span<const ecs::entity> attackers = buffers.data();
    const std::size_t count = attackers.size();
    m_hitting.resize(count);
    m_hitting.resize(parallel::ParallelCompact(
        count, [&](std::size_t i) { return !buffers.at(count - 1 - i).targets.empty(); },
        [&](std::size_t i, std::size_t slot) { m_hitting[slot] = static_cast<u32>(count - 1 - i); }));
    for (const u32 at : m_hitting) {
        std::vector<ecs::entity>& targets = buffers.at(at).targets;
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
    // buffer empty and keeps its capacity.
    if (!RefillInTreeOrder(reg, agents_tree)) RefillInWalkOrder(reg, agents_tree);
}

namespace {

// Whether a position can go into the tree, whose build leaves out the others.
bool Finite(const component::position& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

void Health::RefillInWalkOrder(const ecs::registry& reg, KdTree& agents_tree)
{
    const auto agents = reg.view<component::position, component::Health>();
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

bool Health::RefillInTreeOrder(const ecs::registry& reg, KdTree& agents_tree)
{
    const KdTreeOrder& order = agents_tree.LastOrder();
    const std::span<const u32> ids = order.Ids();
    if (ids.empty() || !order.IdsUnique()) return false;
    const auto agents = reg.view<component::position, component::Health>();
    const std::span<const ecs::entity> walk = agents.leading();

    // The agents are walked as they are stored, each worker on the part the tick's other loops left
    // in its cache: the living the tree knows are put at their place of its order, the others are
    // marked. Looking up the agent of each place instead fetched nearly every agent's lines from the
    // core that had last written them.
    m_staged.resize(ids.size());
    m_living.assign(ids.size(), 0);
    m_unknown.resize(walk.size());
    std::atomic<bool> broken{false};
    parallel::ParallelForAffine(walk.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            m_unknown[at] = 0;
            agents.visit_at(walk[at], at, [&](const component::position& pos, const component::Health& health) {
                if (health.IsDead()) return;
                if (!Finite(pos)) broken.store(true, std::memory_order_relaxed);
                const u32 id = ecs::to_integral(walk[at]);
                const u32 place = order.PlaceOf(id);
                if (place == KdTreeOrder::NONE) {
                    m_unknown[at] = 1;
                    return;
                }
                m_staged[place] = {pos.x, pos.y, id};
                m_living[place] = 1;
            });
        }
    });

    // Known and unknown agents are distinct members of the walk, so it bounds both lists together.
    std::vector<KdTree::node>& points = agents_tree.m_points;
    points.resize(walk.size());
    // First the living the tree held, in its order.
    const std::size_t known = parallel::ParallelCompact(
        ids.size(), [&](std::size_t k) { return m_living[k] != 0; },
        [&](std::size_t k, std::size_t slot) { points[slot] = m_staged[k]; });
    // Then those it did not hold, as the walk lists them (last member first).
    const std::size_t added = parallel::ParallelCompact(
        walk.size(), [&](std::size_t i) { return m_unknown[walk.size() - 1 - i] != 0; },
        [&](std::size_t i, std::size_t slot) {
            const std::size_t at = walk.size() - 1 - i;
            agents.visit_at(walk[at], at, [&](const component::position& pos, const component::Health&) {
                points[known + slot] = {pos.x, pos.y, ecs::to_integral(walk[at])};
            });
        });
    points.resize(known + added);
    // The build moves a point it leaves out across the others: from such input only the walk's order
    // gives the tree it always gave.
    return !broken.load();
}

} // namespace systems
