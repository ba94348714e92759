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
    ScopedTimer timer(&m_step_ms);
    ecs::registry& reg = ctx.reg;
    KdTree* agents = &ctx.agents_tree;
    const u64 tick = ctx.tick;
    const float dt = ctx.dt;
    ecs::parallel_each(reg.view<component::AgentAI>(), [&](ecs::entity e, component::AgentAI& ai) {
        if (reg.get<const component::Health>(e).IsDead()) return;
        ai.Update(reg, e, agents, tick, dt);
    });
}

std::string AI::FormatTiming() const
{
    char text[64];
    std::snprintf(text, sizeof text, "AI step: %fms", static_cast<double>(m_step_ms));
    return text;
}

} // namespace systems
