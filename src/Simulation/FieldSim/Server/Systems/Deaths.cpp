#include "Simulation/FieldSim/Server/Systems/Deaths.h"

#include "Engine/ScopedTimer.h"
#include "Module/Module.h"
#include "Renderer/AnimatedSprite.h"
#include "Renderer/Animation.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

void Deaths::step(SimContext& ctx) { step(ctx.reg, ctx.module.GetSpriteSheets(), ctx.tick, ctx.dead_agents); }

void Deaths::step(ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick, std::vector<ecs::entity>& dead_agents)
{
    ScopedTimer timer(&m_step_ms);

    for (const ecs::entity agent : dead_agents) {
        const Direction facing = DirectionFromVector(reg.get<component::physics>(agent).velocity);
        auto& sprite = reg.get<AnimatedSprite>(agent);
        // The range plays once and then holds its last frame: the body stays on the ground.
        sprite.SetAnimation(sheets.GetAnimationRange(sprite.sheet, Animation::DIE, facing), tick);
        sprite.repeat = false;
        sprite.speed = DEATH_TICKS_PER_FRAME;
        m_sinking.push_back({agent, tick + SINK_DELAY});
    }

    // Entries were appended with the tick of their death plus the same delay and ticks only grow,
    // so the first entry not yet due ends the search.
    while (!m_sinking.empty() && tick >= m_sinking.front().due_tick) {
        reg.get<component::position>(m_sinking.front().agent).z = SUNK_DEPTH;
        m_sinking.pop_front();
    }

    dead_agents.clear();
}

} // namespace systems
