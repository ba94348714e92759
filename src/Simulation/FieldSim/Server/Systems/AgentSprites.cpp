#include "Simulation/FieldSim/Server/Systems/AgentSprites.h"

namespace systems {

namespace {

void WriteRecord(const component::position& pos, const AnimatedSprite& sprite, u64 tick, SpriteInstance& s)
{
    s.position = {pos.x, pos.y, pos.z + pos.y};
    s.offset = sprite.offset;
    s.size = {sprite.width, sprite.height};
    s.rotation = sprite.rotation;
    s.color = sprite.color;
    s.frame = sprite.GetFrame(tick);
    s.texture_slot = 0;
}

} // namespace

AgentSprites::AgentSprites(ecs::registry& reg, const SpriteSheetDB& sheets, const Camera& camera, u64 tick)
    : m_view(reg.view<component::position, component::Health, component::physics, component::circle_collider,
                      AnimatedSprite, component::AgentAI>()),
      m_candidates(m_view.leading()), m_remaining(m_candidates.size()), m_sheet(sheets), m_camera(camera), m_tick(tick)
{
}

// Every component is looked up before anything is written: once inlined (Fill), the lookups of one
// entity then share their work, where a store to a sprite could otherwise be taken to change the
// storages' indices.
bool AgentSprites::Next(SpriteTexture& texture)
{
    while (m_remaining > 0) {
        const ecs::entity e = m_candidates[--m_remaining];
        if (!m_view.contains(e)) continue;
        const auto& pos = m_view.get<component::position>(e);
        // Out of view: neither drawn nor brought up to date.
        if (!m_camera.IsVisible({pos.x, pos.y}, AGENT_VISIBILITY_MARGIN)) continue;
        auto& sprite = m_view.get<AnimatedSprite>(e);
        const bool dead = m_view.get<component::Health>(e).IsDead();
        const AITask::AnimationState& state = m_view.get<component::AgentAI>(e).GetAnimationState();

        m_sheet.Use(sprite.sheet);
        // A dead agent keeps the dying frames the death system gave it.
        if (!dead) {
            const AnimationRange range = m_sheet.Range(state.animation, state.direction);
            sprite.start_tick = state.start_tick;
            sprite.start_frame = range.start;
            sprite.frame_count = static_cast<u32>(range.length);
            sprite.speed = static_cast<u32>(state.speed);
        }
        if (m_sheet.Texture().texture == INVALID_SHEET_TEXTURE) {
            m_remaining = 0;
            return false;
        }
        m_position = &pos;
        m_sprite = &sprite;
        texture = m_sheet.Texture();
        return true;
    }
    return false;
}

void AgentSprites::Write(SpriteInstance& record) const
{
    WriteRecord(*m_position, *m_sprite, m_tick, record);
}

// Flattened: the records go from the registry into the mapped buffer with no call per sprite. This
// runs for every soldier in every frame.
[[gnu::flatten]] u64 AgentSprites::Fill(SpriteBatchList& list)
{
    return FillSpriteBatchList(list, Wanted(), *this);
}

SpritesWithoutAI::SpritesWithoutAI(const ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick)
    : m_view(reg.view<component::position, AnimatedSprite>(ecs::exclude<component::AgentAI>)),
      m_candidates(m_view.leading()), m_remaining(m_candidates.size()), m_sheet(sheets), m_tick(tick)
{
}

bool SpritesWithoutAI::Next(SpriteTexture& texture)
{
    while (m_remaining > 0) {
        const ecs::entity e = m_candidates[--m_remaining];
        if (!m_view.contains(e)) continue;
        const AnimatedSprite& sprite = m_view.get<AnimatedSprite>(e);
        m_sheet.Use(sprite.sheet);
        if (m_sheet.Texture().texture == INVALID_SHEET_TEXTURE) {
            m_remaining = 0;
            return false;
        }
        m_position = &m_view.get<component::position>(e);
        m_sprite = &sprite;
        texture = m_sheet.Texture();
        return true;
    }
    return false;
}

void SpritesWithoutAI::Write(SpriteInstance& record) const
{
    WriteRecord(*m_position, *m_sprite, m_tick, record);
}

u64 SpritesWithoutAI::Fill(SpriteBatchList& list)
{
    return FillSpriteBatchList(list, Wanted(), *this);
}

} // namespace systems
