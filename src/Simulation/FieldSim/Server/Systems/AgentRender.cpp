/*
 * Draws the soldiers once per frame in two passes over one reused batch list: AI agents first,
 * then the other sprite entities.
 */
#include "Simulation/FieldSim/Server/Systems/AgentRender.h"

#include "Engine/Camera.h"
#include "Engine/ScopedTimer.h"
#include "Module/Module.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/SpriteRenderer.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Server/SimContext.h"
#include "Simulation/FieldSim/Server/Systems/AgentSprites.h"

namespace systems {

AgentRender::AgentRender() = default;
AgentRender::~AgentRender() = default;
AgentRender::AgentRender(AgentRender&&) noexcept = default;
AgentRender& AgentRender::operator=(AgentRender&&) noexcept = default;

void AgentRender::Draw(const SimContext& ctx, SpriteRenderer& renderer, const Camera& camera)
{
    Draw(ctx.reg, ctx.module.GetSpriteSheets(), ctx.tick, renderer, camera);
}

void AgentRender::Draw(ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick, SpriteRenderer& renderer,
                       const Camera& camera)
{
    ScopedTimer timer(&m_draw_ms);
    // Created before the tick check, so even a Draw before the first tick leaves the list ready.
    if (!m_batches) m_batches = SpriteBatchList::Create();
    if (tick == 0) return;

    const glm::mat4 vp = camera.GetViewProjection();

    // Fill rewrites the leading batches of the one list, so each pass must be drawn before the
    // next fill overwrites its records.
    AgentSprites(reg, sheets, camera, tick).Fill(*m_batches);
    renderer.Draw(vp, *m_batches, 0.0f, 0);

    SpritesWithoutAI(reg, sheets, tick).Fill(*m_batches);
    renderer.Draw(vp, *m_batches, 0.0f, 0);
}

} // namespace systems
