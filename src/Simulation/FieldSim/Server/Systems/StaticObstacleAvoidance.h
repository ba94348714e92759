#pragma once
// Keeps agents out of the map's obstacles, as forces the physics system integrates later in the tick:
// a stiff spring pushes an agent out of every obstacle it overlaps, and a short look-ahead probe along
// its heading steers it sideways around the nearest obstacle in its way.
//
// One parallel loop over the agents; each body writes only its own agent's force and reads the
// obstacle tree, which nothing changes during a battle. Every obstacle is a circle of radius 0.3.
#include <limits>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/Systems/ObstacleGrid.h"

struct SimContext;

// The obstacle a probe found and the point of the probe closest to it. With nothing found the
// obstacle is {largest float, largest float, empty id} and the point (largest float, largest float).
struct ObstacleProbeHit {
    KdTree::node obstacle{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), KdTree::EMPTY_ID};
    glm::vec2 point{std::numeric_limits<float>::max()};
};

// Sweeps the segment start → start + dir × length, widened on both sides by
// agent_radius + obstacle_radius + 0.01, through the tree, and returns the obstacle nearest to start
// among those whose centre comes within that width of the segment. The walk stays inside the tree's
// node array, and an empty tree finds nothing.
ObstacleProbeHit ObstacleProbe(const KdTree& obstacles, glm::vec2 start, glm::vec2 dir, float length,
                               float obstacle_radius, float agent_radius);

namespace systems {

class StaticObstacleAvoidance {
public:
    static constexpr float OBSTACLE_RADIUS = 0.3f;
    static constexpr float OVERLAP_QUERY_RADIUS = 1.0f; // strict; a larger agent can overlap unnoticed
    static constexpr float PROBE_LENGTH = 1.0f;         // world units ahead along the heading
    static constexpr float PROBE_CLEARANCE = 0.01f;     // added to the probe's width
    static constexpr float MIN_SPEED_SQ = 0.0001f;      // slower agents (strictly) do not look ahead
    // Agents up to this radius (every soldier of the shipped module) find their obstacles in the grid;
    // larger ones walk the tree. A larger radius would lengthen every cell's list.
    static constexpr float GRID_AGENT_RADIUS = 0.5f;
    // How far from a cell the grid lists obstacles: as far as the probe of the largest agent it serves
    // reaches (the overlap query reaches less), with room for rounding.
    static constexpr float GRID_REACH = PROBE_LENGTH + GRID_AGENT_RADIUS + OBSTACLE_RADIUS + PROBE_CLEARANCE + 0.01f;

    // Runs over the living agents of the battle against the map's obstacle tree, through a grid of the
    // tree's obstacles that it builds on its first step over a tree and keeps while the tree is unchanged.
    void step(SimContext& ctx);

    // The loop of step on its own: every entity with position, Health, physics and circle_collider
    // that is not dead gets its push-out and steering forces. Moving agents near an obstacle must
    // have a component::Movement. With a grid built for the tree the forces are the same, found faster.
    static void Apply(ecs::registry& reg, const KdTree& obstacles, const ObstacleGrid* grid = nullptr);

    float m_step_ms = 0.0f; // the last step, written by a ScopedTimer

private:
    ObstacleGrid m_grid;
};

} // namespace systems
