#pragma once
// The battle-AI system: every army refreshes its centre, front, living count and idleness, and then the
// armies that have an AI take their decisions. All armies are updated before any AI runs, so every AI
// sees every army as of this tick. Battle stage only, after the division system; the AIs act only by
// pushing orders onto the command queue.
#include "ECS/Registry.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

class BattleAI {
public:
    void step(SimContext& ctx);

    // The step for any army component with Update(ctx) and army-AI component with
    // Update(ctx, army entity, army&): each army from the last stored to the first, then each army
    // that also has an AI, in the registry's walk order over the two.
    template <class ArmyT, class ArmyAIT>
    static void UpdateArmies(SimContext& ctx);

    float m_step_ms = 0.0f; // duration of the last step
};

template <class ArmyT, class ArmyAIT>
void BattleAI::UpdateArmies(SimContext& ctx)
{
    auto& armies = ctx.reg.storage<ArmyT>();
    for (const ecs::entity e : armies) armies.get(e).Update(ctx);
    for (const ecs::entity e : ctx.reg.view<ArmyT, ArmyAIT>()) ctx.reg.get<ArmyAIT>(e).Update(ctx, e, armies.get(e));
}

} // namespace systems
