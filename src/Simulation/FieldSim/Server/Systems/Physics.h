#pragma once
// Moves the agents once per tick: a collision pass that pushes overlapping neighbours apart with
// spring-damper forces, then an integration pass that turns every body's accumulated force into motion.
// Both passes are parallel loops over the agents, each body writing only its own agent. Also draws the
// collider circles and the velocity and acceleration arrows for the debug layers.
#include <memory>
#include <span>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/InstanceRecords.h"
#include "Simulation/FieldSim/Server/KdTreeCells.h"
#include "Simulation/FieldSim/Server/SimContext.h"

class Camera;
class CircleRenderer;
class ArrowRenderer;
class LineRenderer;

namespace systems {

class Physics {
public:
    // Neighbour query radius of the collision pass (strict). Agents whose radii sum to more than this
    // can overlap unseen; the battle's agents are well below it.
    static constexpr float QUERY_RADIUS = 0.6f;
    static constexpr float HITBOX_PARAM = 0.9f;
    static constexpr u32 HITBOX_COLOUR = 0xFFFFFFFFu;
    static constexpr float VELOCITY_ARROW_WIDTH = 0.2f;
    static constexpr u32 VELOCITY_ARROW_COLOUR = 0xFF00FF00u;
    static constexpr float ACCELERATION_ARROW_WIDTH = 0.1f;

    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Collision pass over the living agents against the agents tree built for this tick (a neighbour's
    // place is its tree node, where it stood when the points were collected), then integration of
    // every agent, dead or alive, over ctx.dt. No entity may hold component::circle_collider_static.
    void step(SimContext& ctx);

    // Debug layers (render pass, GL context): the instance buffers are created by the first drawing.
    void DrawHitboxes(const ecs::registry& reg, CircleRenderer& renderer, const Camera& camera);
    // The line renderer is not used.
    void DrawForces(const ecs::registry& reg, LineRenderer& lines, ArrowRenderer& renderer, const Camera& camera);

    float m_step_ms = 0.0f; // duration of the last step
    float m_draw_ms = 0.0f; // duration of the last drawing of either layer

private:
    std::unique_ptr<CircleInstanceBuffer> m_hitboxes;
    std::unique_ptr<ArrowInstanceBuffer> m_forces;
    // The agents tree's nodes by cell, for the collision queries, rebuilt every step. A query's ball
    // spans 0.85 cells each side: inside the grid's reach, over few nodes.
    KdTreeCells m_cells{QUERY_RADIUS / 0.85f};
};

// The debug records, walking the agents from the last to the first and writing at most out.size();
// each returns how many it wrote. Bounds: one circle per agent with a collider, two arrows per agent.
u64 HitboxInstanceBound(const ecs::registry& reg);
u64 WriteHitboxInstances(const ecs::registry& reg, std::span<CircleInstance> out);
u64 ForceInstanceBound(const ecs::registry& reg);
u64 WriteForceInstances(const ecs::registry& reg, std::span<ArrowInstance> out);

} // namespace systems
