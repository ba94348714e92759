#include "Simulation/FieldSim/Server/Systems/AgentSprites.h"

namespace systems {

void SpriteWalk::Write(SpriteInstance& record) const
{
    record.position = {m_position->x, m_position->y, m_position->z + m_position->y};
    record.offset = m_sprite->offset;
    record.size = {m_sprite->width, m_sprite->height};
    record.rotation = m_sprite->rotation;
    record.color = m_sprite->color;
    record.frame = m_sprite->GetFrame(m_tick);
    record.texture_slot = 0;
}

bool SpriteWalk::Take(const component::position& pos, const AnimatedSprite& sprite, SpriteTexture& texture)
{
    m_sheet.Use(sprite.sheet);
    if (m_sheet.Texture().texture == INVALID_SHEET_TEXTURE) {
        m_remaining = 0;
        return false;
    }
    m_position = &pos;
    m_sprite = &sprite;
    texture = m_sheet.Texture();
    return true;
}

AgentSprites::AgentSprites(ecs::registry& reg, const SpriteSheetDB& sheets, const Camera& camera, u64 tick)
    : AgentSprites(reg.view<component::position, component::Health, component::physics, component::circle_collider,
                            AnimatedSprite, component::AgentAI>(),
                   sheets, camera, tick)
{
}

AgentSprites::AgentSprites(const View& view, const SpriteSheetDB& sheets, const Camera& camera, u64 tick)
    : SpriteWalk(view.leading(), sheets, tick), m_view(view), m_camera(camera)
{
}

// Every component is looked up before anything is written: once inlined (Fill), the lookups of one
// entity then share their work, where a store to a sprite could otherwise be taken to change the
// storages' indices.
bool AgentSprites::Next(SpriteTexture& texture)
{
    ecs::entity e;
    while (NextCandidate(e)) {
        if (!m_view.contains(e)) continue;
        const auto& pos = m_view.get<component::position>(e);
        // Out of view: neither drawn nor brought up to date.
        if (!m_camera.IsVisible({pos.x, pos.y}, AGENT_VISIBILITY_MARGIN)) continue;
        auto& sprite = m_view.get<AnimatedSprite>(e);
        const bool dead = m_view.get<component::Health>(e).IsDead();
        const AITask::AnimationState& state = m_view.get<component::AgentAI>(e).GetAnimationState();

        // A dead agent keeps the dying frames the death system gave it.
        if (!dead) {
            m_sheet.Use(sprite.sheet);
            const AnimationRange range = m_sheet.Range(state.animation, state.direction);
            sprite.start_tick = state.start_tick;
            sprite.start_frame = range.start;
            sprite.frame_count = static_cast<u32>(range.length);
            sprite.speed = static_cast<u32>(state.speed);
        }
        return Take(pos, sprite, texture);
    }
    return false;
}

// Flattened: the records go from the registry into the mapped buffer with no call per sprite. This
// runs for every soldier in every frame.
[[gnu::flatten]] u64 AgentSprites::Fill(SpriteBatchList& list)
{
    return FillSpriteBatchList(list, Wanted(), *this);
}

SpritesWithoutAI::SpritesWithoutAI(const ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick)
    : SpritesWithoutAI(reg.view<component::position, AnimatedSprite>(ecs::exclude<component::AgentAI>), sheets, tick)
{
}

SpritesWithoutAI::SpritesWithoutAI(const View& view, const SpriteSheetDB& sheets, u64 tick)
    : SpriteWalk(view.leading(), sheets, tick), m_view(view)
{
}

bool SpritesWithoutAI::Next(SpriteTexture& texture)
{
    ecs::entity e;
    while (NextCandidate(e)) {
        if (!m_view.contains(e)) continue;
        return Take(m_view.get<component::position>(e), m_view.get<AnimatedSprite>(e), texture);
    }
    return false;
}

u64 SpritesWithoutAI::Fill(SpriteBatchList& list)
{
    return FillSpriteBatchList(list, Wanted(), *this);
}

} // namespace systems
