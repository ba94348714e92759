#pragma once
// The sprites of the agent render pass (systems::AgentRender): sprite cursors (FillInstances.h) that the
// fill protocol (FillSpriteBatchList) moves from sprite to sprite, each record written straight into
// the mapped instance buffer:
//
//   AgentSprites(reg, sheets, camera, tick).Fill(list);
//
// Plain code over the registry and the sheet database, with no OpenGL: tests walk a cursor with Next
// and Write into a list of their own. A cursor is good for one pass: build a new one each frame.
#include <span>
#include <utility>

#include "ECS/Registry.h"
#include "Engine/Camera.h"
#include "Engine/Types.h"
#include "Renderer/AnimatedSprite.h"
#include "Renderer/FillInstances.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"

namespace systems {

// World units around the view within which an agent is still drawn.
inline constexpr float AGENT_VISIBILITY_MARGIN = 1.0f;
// A sheet whose texture has this name ends a pass: no sprite from it on is drawn.
inline constexpr u32 INVALID_SHEET_TEXTURE = 0xFFFFFFFFu;

// What a sprite needs of its sheet, looked up once for a run of sprites with the same sheet (the
// agents of a division stand together in the registry).
class SheetLookup {
public:
    explicit SheetLookup(const SpriteSheetDB& sheets) : m_sheets(sheets) {}

    void Use(i32 sheet)
    {
        if (sheet == m_sheet && m_animations) return;
        m_sheet = sheet;
        m_texture = SpriteTexture::Of(*m_sheets.GetSheetPtr(sheet));
        m_animations = &m_sheets.GetAnimationTable(sheet);
    }
    const SpriteTexture& Texture() const { return m_texture; }
    AnimationRange Range(Animation animation, Direction direction) const
    {
        return (*m_animations)[static_cast<std::size_t>(animation)][static_cast<std::size_t>(direction)];
    }

private:
    const SpriteSheetDB& m_sheets;
    i32 m_sheet = 0;
    SpriteTexture m_texture{};
    const AnimationTable* m_animations = nullptr;
};

// What both passes share: the walk over a view's leading storage from its last entity to its first,
// the sheet lookup, and the current sprite, whose record is written on request.
class SpriteWalk {
public:
    // The current sprite's record (texture slot 0).
    void Write(SpriteInstance& record) const;

protected:
    SpriteWalk(std::span<const ecs::entity> candidates, const SpriteSheetDB& sheets, u64 tick)
        : m_sheet(sheets), m_candidates(candidates), m_remaining(candidates.size()), m_tick(tick)
    {
    }

    // The next candidate; false when none is left.
    bool NextCandidate(ecs::entity& e)
    {
        if (m_remaining == 0) return false;
        e = m_candidates[--m_remaining];
        return true;
    }
    // Makes the sprite current and gives its sheet's texture; false, and no candidate left, when that
    // texture ends the pass.
    bool Take(const component::position& pos, const AnimatedSprite& sprite, SpriteTexture& texture);

    SheetLookup m_sheet;

private:
    std::span<const ecs::entity> m_candidates;
    std::size_t m_remaining;
    u64 m_tick;
    const component::position* m_position = nullptr;
    const AnimatedSprite* m_sprite = nullptr;
};

// Pass 1: every entity with position, Health, physics, circle_collider, AnimatedSprite and AgentAI
// whose position lies within AGENT_VISIBILITY_MARGIN of the view, from the last of them to the first.
// Brings each living one's sprite up to date with its task's animation state (start tick, frame range
// of its sheet, ticks per frame) as it goes; a dead one keeps the dying frames the death system gave
// it, and one out of view is left as it is. Depth is z + y, so a sprite lower on the screen covers one
// above it.
class AgentSprites : public SpriteWalk {
public:
    AgentSprites(ecs::registry& reg, const SpriteSheetDB& sheets, const Camera& camera, u64 tick);

    // Records wanted: every agent, seen or not.
    u64 Wanted() const { return m_view.size_hint(); }
    // Moves to the next agent in view, bringing its sprite up to date, and gives its sheet's texture;
    // false when there is none, or when that texture ends the pass.
    bool Next(SpriteTexture& texture);
    // The whole pass into the leading batches of `list` by FillSpriteBatchList; the sprites written.
    // Main thread with a GL context (none needed when there is no agent).
    u64 Fill(SpriteBatchList& list);

private:
    using View = decltype(std::declval<ecs::registry&>()
                              .view<component::position, component::Health, component::physics,
                                    component::circle_collider, AnimatedSprite, component::AgentAI>());

    AgentSprites(const View& view, const SpriteSheetDB& sheets, const Camera& camera, u64 tick);

    View m_view;
    const Camera& m_camera;
};

// Pass 2: every entity with position and AnimatedSprite but no AgentAI, unculled and unchanged, from
// the last element of the smaller of the two storages to its first.
class SpritesWithoutAI : public SpriteWalk {
public:
    SpritesWithoutAI(const ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick);

    u64 Wanted() const { return m_view.size_hint(); }
    bool Next(SpriteTexture& texture);
    u64 Fill(SpriteBatchList& list);

private:
    using View = decltype(std::declval<const ecs::registry&>().view<component::position, AnimatedSprite>(
        ecs::exclude<component::AgentAI>));

    SpritesWithoutAI(const View& view, const SpriteSheetDB& sheets, u64 tick);

    View m_view;
};

} // namespace systems
