#include "Simulation/FieldSim/Server/Systems/AgentRender.h"

#include "Engine/Camera.h"
#include "Engine/ScopedTimer.h"
#include "Module/Module.h"
#include "Renderer/AnimatedSprite.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/SpriteRenderer.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

namespace {

// The sprite of an entity as it stands at `tick`. False when its sheet's texture ends the pass
// (the plan's source then reports no more sprites).
bool SpriteDrawOf(const component::position& pos, const AnimatedSprite& sprite, const SpriteSheetDB& sheets, u64 tick,
                  SpriteDraw& draw)
{
    const SpriteSheet* sheet = sheets.GetSheetPtr(sprite.sheet);
    if (sheet->GetID() == AgentRender::INVALID_TEXTURE) return false;
    SpriteInstance& s = draw.instance;
    s.position = {pos.x, pos.y, pos.z + pos.y};
    s.offset = sprite.offset;
    s.size = {sprite.width, sprite.height};
    s.rotation = sprite.rotation;
    s.color = sprite.color;
    s.frame = sprite.GetFrame(tick);
    s.texture_slot = 0;
    draw.texture = SpriteTexture::Of(*sheet);
    return true;
}

} // namespace

AgentRender::AgentRender() = default;
AgentRender::~AgentRender() = default;
AgentRender::AgentRender(AgentRender&&) noexcept = default;
AgentRender& AgentRender::operator=(AgentRender&&) noexcept = default;

void AgentRender::PlanAgents(ecs::registry& reg, const SpriteSheetDB& sheets, const Camera& camera, u64 tick,
                             SpritePassPlan& plan)
{
    if (tick == 0) {
        plan.Clear();
        return;
    }
    const auto agents = reg.view<component::position, component::Health, component::physics, component::circle_collider,
                                 AnimatedSprite, component::AgentAI>();
    auto it = agents.begin();
    const auto end = agents.end();
    plan.Build(agents.size_hint(), [&](SpriteDraw& draw) {
        while (it != end) {
            const ecs::entity e = *it;
            ++it;
            const auto& pos = agents.get<component::position>(e);
            // Out of view: neither drawn nor brought up to date.
            if (!camera.IsVisible({pos.x, pos.y}, VISIBILITY_MARGIN)) continue;
            auto& sprite = agents.get<AnimatedSprite>(e);
            // A dead agent keeps the dying frames the death system gave it.
            if (!agents.get<component::Health>(e).IsDead()) {
                const AITask::AnimationState& state = agents.get<component::AgentAI>(e).GetAnimationState();
                const AnimationRange range = sheets.GetAnimationRange(sprite.sheet, state.animation, state.direction);
                sprite.start_tick = state.start_tick;
                sprite.start_frame = range.start;
                sprite.frame_count = static_cast<u32>(range.length);
                sprite.speed = static_cast<u32>(state.speed);
            }
            return SpriteDrawOf(pos, sprite, sheets, tick, draw);
        }
        return false;
    });
}

void AgentRender::PlanSpritesWithoutAI(const ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick,
                                       SpritePassPlan& plan)
{
    if (tick == 0) {
        plan.Clear();
        return;
    }
    const auto sprites = reg.view<component::position, AnimatedSprite>(ecs::exclude<component::AgentAI>);
    auto it = sprites.begin();
    const auto end = sprites.end();
    plan.Build(sprites.size_hint(), [&](SpriteDraw& draw) {
        if (it == end) return false;
        const ecs::entity e = *it;
        ++it;
        return SpriteDrawOf(sprites.get<component::position>(e), sprites.get<AnimatedSprite>(e), sheets, tick, draw);
    });
}

void AgentRender::Draw(const SimContext& ctx, SpriteRenderer& renderer, const Camera& camera)
{
    Draw(ctx.reg, ctx.module.GetSpriteSheets(), ctx.tick, renderer, camera);
}

void AgentRender::Draw(ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick, SpriteRenderer& renderer,
                       const Camera& camera)
{
    ScopedTimer timer(&m_draw_ms);
    if (!m_batches) m_batches = SpriteBatchList::Create();
    if (tick == 0) return;

    const glm::mat4 vp = camera.GetViewProjection();

    PlanAgents(reg, sheets, camera, tick, m_agents);
    WriteSpritePass(m_agents, *m_batches);
    renderer.Draw(vp, *m_batches, 0.0f, 0);

    PlanSpritesWithoutAI(reg, sheets, tick, m_others);
    WriteSpritePass(m_others, *m_batches);
    renderer.Draw(vp, *m_batches, 0.0f, 0);
}

} // namespace systems
