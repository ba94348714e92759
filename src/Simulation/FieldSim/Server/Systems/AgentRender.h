#pragma once
// Draws every soldier as an animated sprite, once per frame from the battle world's render pass
// (not a step of the tick). Living agents in view first take the animation their running task
// reported in the last tick; dead ones keep the frames the death system gave them. A second pass
// draws the other sprite-carrying entities, those without an AI, as they are.
//
// Split in two: the plan of each pass (which sprites, their records and frames, their texture
// slots and batches) is built by plain functions that need no OpenGL, and Draw only writes the
// plans into the batch list's buffers and draws them.
#include <memory>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Systems/SpritePassPlan.h"

class Camera;
class SpriteBatchList;
class SpriteRenderer;
class SpriteSheetDB;
struct SimContext;

namespace systems {

class AgentRender {
public:
    static constexpr float VISIBILITY_MARGIN = 1.0f; // world units around the view
    // A sheet whose texture has this name ends a pass: no sprite from it on is drawn.
    static constexpr u32 INVALID_TEXTURE = 0xFFFFFFFFu;

    float m_draw_ms = 0.0f; // the last Draw, written by a ScopedTimer
    std::unique_ptr<SpriteBatchList> m_batches; // created by the first Draw, reused by both passes

    AgentRender();
    ~AgentRender();
    AgentRender(AgentRender&&) noexcept;
    AgentRender& operator=(AgentRender&&) noexcept;

    // Main thread with a GL context, between ticks. Nothing is drawn before the first tick has run.
    void Draw(const SimContext& ctx, SpriteRenderer& renderer, const Camera& camera);
    // The same on the parts of the context it uses.
    void Draw(ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick, SpriteRenderer& renderer, const Camera& camera);

    // Pass 1, the agents: every entity with position, Health, physics, circle_collider,
    // AnimatedSprite and AgentAI whose position lies within the margin of the view, from the last
    // of them to the first. Brings each living one's sprite up to date with its task's animation
    // state (start tick, frame range of its sheet, ticks per frame). Depth is z + y, so a sprite
    // lower on the screen covers one above it. Empty at tick 0, which changes no sprite.
    static void PlanAgents(ecs::registry& reg, const SpriteSheetDB& sheets, const Camera& camera, u64 tick,
                           SpritePassPlan& plan);
    // Pass 2: every entity with position and AnimatedSprite but no AgentAI, unculled and unchanged.
    // Empty at tick 0.
    static void PlanSpritesWithoutAI(const ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick,
                                     SpritePassPlan& plan);

    const SpritePassPlan& GetAgentPlan() const { return m_agents; }
    const SpritePassPlan& GetOtherPlan() const { return m_others; }

private:
    SpritePassPlan m_agents;
    SpritePassPlan m_others;
};

} // namespace systems
