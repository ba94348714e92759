#pragma once
// Draws every soldier as an animated sprite, once per frame from the battle world's render pass
// (not a step of the tick). Living agents in view first take the animation their running task
// reported in the last tick; dead ones keep the frames the death system gave them. A second pass
// draws the other sprite-carrying entities, those without an AI, as they are.
//
// Each pass writes its records straight into the mapped instance buffers of the batch list by the
// one fill protocol (FillSpriteBatchList); the records come from the sprite sources of
// AgentSprites.h, plain code that needs no OpenGL.
#include <memory>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class Camera;
class SpriteBatchList;
class SpriteRenderer;
class SpriteSheetDB;
struct SimContext;

namespace systems {

class AgentRender {
public:
    float m_draw_ms = 0.0f; // the last Draw, written by a ScopedTimer
    std::unique_ptr<SpriteBatchList> m_batches; // created by the first Draw, reused by both passes

    AgentRender();
    ~AgentRender();
    AgentRender(AgentRender&&) noexcept;
    AgentRender& operator=(AgentRender&&) noexcept;

    // Main thread with a GL context, between ticks. Nothing is drawn before the first tick has run.
    void Draw(const SimContext& ctx, SpriteRenderer& renderer, const Camera& camera);
    // The same on the parts of the context it uses.
    void Draw(ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick, SpriteRenderer& renderer,
              const Camera& camera);
};

} // namespace systems
