/*
 * Moves the agents each tick and draws two debug layers. step builds a cell index over the tick's
 * agent tree, then runs two parallel loops: a collision pass where each living collider reads its
 * neighbours and adds forces to its own physics only, then an integration pass over every body.
 * Each debug layer pairs a counting bound with a writer: FillInstances sizes the buffer from the
 * bound and the writer fills it.
 */
#include "Simulation/FieldSim/Server/Systems/Physics.h"

#include <utility>

#include "ECS/Parallel.h"
#include "Engine/Assert.h"
#include "Engine/Camera.h"
#include "Engine/Colors.h"
#include "Engine/ScopedTimer.h"
#include "Renderer/ArrowRenderer.h"
#include "Renderer/CircleRenderer.h"
#include "Renderer/FillInstances.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace systems {

Physics::Physics() = default;
Physics::~Physics() = default;

void Physics::step(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    // Checked before any work, so in asserting builds a registry holding a static circle collider
    // stops the step.
    QM_ASSERT(ctx.reg.view<const component::circle_collider_static>().empty() && "Static circles colliders not handled yet");

    const ecs::registry& reg = ctx.reg;
    const KdTree& tree = ctx.agents_tree;
    // Built serially before the parallel loop, which only reads it through the const reference
    // captured below.
    m_cells.Build(tree);
    const KdTreeCells& cells = m_cells;
    const auto bodies = ctx.reg.view<const component::position, const component::Health, component::physics,
                                     const component::circle_collider>();
    ecs::parallel_each(bodies, [&reg, &tree, &cells](ecs::entity self, const component::position& pos,
                                                     const component::Health& health, component::physics& body,
                                                     const component::circle_collider& collider) {
        // A dead body adds no collision forces, though the second pass still integrates it.
        if (health.IsDead()) return;
        const glm::vec2 p(pos.x, pos.y);
        // Not the body itself, which the tree holds too.
        cells.QueryRadiusExcept(tree, p, QUERY_RADIUS, ecs::to_integral(self), [&](const KdTree::node& n) {
            const auto other = static_cast<ecs::entity>(n.id);
            // Only the neighbour's velocity and mass: its force is being written by its own body now.
            const auto& neighbour = reg.get<const component::physics>(other);
            // A default physics with only these two fields copied, so ResolveAgentCollision sees
            // no other field of the neighbour.
            component::physics seen;
            seen.velocity = neighbour.velocity;
            seen.mass = neighbour.mass;
            // Only body gains force here; a neighbour that is itself a living body of this view
            // gets its push from its own iteration.
            ResolveAgentCollision(body, p, collider.radius, glm::vec2(n.x, n.y), seen,
                                  reg.get<const component::circle_collider>(other).radius);
        });
    });

    const float dt = ctx.dt;
    const auto movers = ctx.reg.view<component::position, const component::Health, component::physics>();
    // Health is never read; it only narrows the view to entities that have one, and dead bodies
    // are integrated too.
    ecs::parallel_each(movers, [dt](component::position& pos, const component::Health&, component::physics& body) {
        body.Integrate(pos, dt);
    });
}

// --- Debug layers ---------------------------------------------------------------------------------

u64 HitboxInstanceBound(const ecs::registry& reg)
{
    u64 n = 0;
    // Dead agents are counted too, so the bound can exceed what the writer produces: 10 agents
    // with 3 dead give a bound of 10 and 7 circles written.
    for ([[maybe_unused]] ecs::entity e :
         reg.view<component::position, component::Health, component::physics, component::circle_collider>())
        ++n;
    return n;
}

u64 WriteHitboxInstances(const ecs::registry& reg, std::span<CircleInstance> out)
{
    u64 k = 0;
    const auto agents = reg.view<component::position, component::Health, component::physics, component::circle_collider>();
    for (ecs::entity e : agents) {
        if (k == out.size()) break;
        if (agents.get<const component::Health>(e).IsDead()) continue;
        const auto& pos = agents.get<const component::position>(e);
        out[k++] = CircleInstance{glm::vec3(pos.x, pos.y, pos.z), agents.get<const component::circle_collider>(e).radius,
                                  Physics::HITBOX_PARAM, Physics::HITBOX_COLOUR};
    }
    return k;
}

u64 ForceInstanceBound(const ecs::registry& reg)
{
    u64 n = 0;
    for ([[maybe_unused]] ecs::entity e : reg.view<component::position, component::Health, component::physics>()) ++n;
    // Two arrows per agent, dead included: 10 agents with 3 dead give 20, of which 14 are written.
    return 2 * n;
}

u64 WriteForceInstances(const ecs::registry& reg, std::span<ArrowInstance> out)
{
    u64 k = 0;
    const auto agents = reg.view<component::position, component::Health, component::physics>();
    for (ecs::entity e : agents) {
        if (agents.get<const component::Health>(e).IsDead()) continue;
        const auto& pos = agents.get<const component::position>(e);
        const auto& body = agents.get<const component::physics>(e);
        // Arrows lie at z 0 whatever the agent's height, unlike the hitbox circles, which use
        // pos.z.
        const glm::vec3 from(pos.x, pos.y, 0.0f);
        const glm::vec3 tip(pos.x + body.velocity.x, pos.y + body.velocity.y, 0.0f);
        // The acceleration arrow starts at the velocity arrow's tip, so the two draw as one chain:
        // pos to pos plus velocity, then on by acceleration.
        const glm::vec3 end(tip.x + body.acceleration.x, tip.y + body.acceleration.y, 0.0f);
        // Checked before each arrow, so an odd-sized out can end with a velocity arrow whose
        // acceleration arrow is dropped.
        if (k == out.size()) break;
        out[k++] = ArrowInstance{from, tip, Physics::VELOCITY_ARROW_WIDTH, 0.0f, Physics::VELOCITY_ARROW_COLOUR};
        if (k == out.size()) break;
        out[k++] = ArrowInstance{tip, end, Physics::ACCELERATION_ARROW_WIDTH, 0.0f, PALETTE_2};
    }
    return k;
}

namespace {
glm::ivec2 ScreenSize(const Camera& camera)
{
    const glm::vec2 viewport = camera.GetViewport();
    // The float viewport is truncated to whole pixels, e.g. 1280.7 becomes 1280.
    return {static_cast<int>(viewport.x), static_cast<int>(viewport.y)};
}
} // namespace

void Physics::DrawHitboxes(const ecs::registry& reg, CircleRenderer& renderer, const Camera& camera)
{
    ScopedTimer timer(&m_draw_ms);
    if (!m_hitboxes) m_hitboxes = std::make_unique<CircleInstanceBuffer>();
    FillInstances(*m_hitboxes, HitboxInstanceBound(reg),
                  [&](std::span<CircleInstance> out) { return WriteHitboxInstances(reg, out); });
    renderer.Draw(camera.GetViewProjection(), *m_hitboxes, ScreenSize(camera), 0.0f, 0);
}

void Physics::DrawForces(const ecs::registry& reg, LineRenderer&, ArrowRenderer& renderer, const Camera& camera)
{
    ScopedTimer timer(&m_draw_ms);
    if (!m_forces) m_forces = std::make_unique<ArrowInstanceBuffer>();
    FillInstances(*m_forces, ForceInstanceBound(reg),
                  [&](std::span<ArrowInstance> out) { return WriteForceInstances(reg, out); });
    renderer.Draw(camera.GetViewProjection(), *m_forces, ScreenSize(camera), 0.0f, 0);
}

} // namespace systems
