/*
 * Runs one AI pass per tick: the living agents' task stacks are updated in parallel slices over
 * the AgentAI storage, with prefetches run ahead of each agent so its task data is in cache when
 * it is reached.
 */
#include "Simulation/FieldSim/Server/Systems/AI.h"

#include <cstdio>
#include <span>
#include <utility>

#include "Engine/Parallel.h"
#include "Engine/ScopedTimer.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

void AI::step(SimContext& ctx)
{
    step(ctx.reg, ctx.agents_tree, ctx.tick, ctx.dt);
}

void AI::step(ecs::registry& reg, KdTree& agents, u64 tick, float dt)
{
    ScopedTimer timer(&m_step_ms);
    KdTree* tree = &agents;
    auto& minds = reg.storage<component::AgentAI>();
    const auto& health = std::as_const(reg).storage<component::Health>();
    // The storage's own entity array, so order[i] and minds.at(i) name the same agent.
    const std::span<const ecs::entity> order = minds.data();
    // Each slice asks for the task slots of the agents TASK_SLOT_AHEAD ahead and for the tasks of those
    // TASK_AHEAD ahead, whose slots have arrived by then.
    parallel::ParallelForAffine(order.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) {
            // Bounded by `end`, so a slice prefetches only agents it will visit itself.
            if (i + TASK_SLOT_AHEAD < end) minds.at(i + TASK_SLOT_AHEAD).PrefetchTaskSlot();
            if (i + TASK_AHEAD < end) minds.at(i + TASK_AHEAD).PrefetchTask();
            const ecs::entity e = order[i];
            // Skipped, not removed: the stack stays for a later revival or inspection.
            if (health.get(e).IsDead()) continue;
            minds.at(i).Update(reg, e, tree, tick, dt);
        }
    });
}

std::string AI::FormatTiming() const
{
    char text[64];
    // Formats into a fixed buffer; snprintf truncates past 63 characters.
    std::snprintf(text, sizeof text, "AI step: %fms", static_cast<double>(m_step_ms));
    return text;
}

} // namespace systems
