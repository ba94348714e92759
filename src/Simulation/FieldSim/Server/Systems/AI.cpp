#include "Simulation/FieldSim/Server/Systems/AI.h"

#include <cstdio>

#include "ECS/Parallel.h"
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
    ecs::parallel_each(reg.view<component::AgentAI>(), [&reg, tree, tick, dt](ecs::entity e, component::AgentAI& ai) {
        if (reg.get<const component::Health>(e).IsDead()) return;
        ai.Update(reg, e, tree, tick, dt);
    });
}

std::string AI::FormatTiming() const
{
    char text[64];
    std::snprintf(text, sizeof text, "AI step: %fms", static_cast<double>(m_step_ms));
    return text;
}

} // namespace systems
