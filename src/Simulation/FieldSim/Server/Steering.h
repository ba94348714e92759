#pragma once
// Steering and collision response: the physical character of the battle.
//
// Steering functions return a desired change of velocity; callers multiply it by the body's mass and
// add it to the body's force, and the physics system integrates the force once per tick
// (component::physics::Integrate, defined in Steering.cpp). Collision responses add force to body A
// only, so a parallel loop over agents writes just the agent it visits. Nothing here allocates, locks or
// keeps state.
#include <utility>

#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Components.h"

namespace steering {
inline constexpr float DRAG = 0.97f;            // linear drag per second
inline constexpr float MAX_ACCELERATION = 10.0f;
inline constexpr float MAX_SPEED = 3.0f;         // bounds every agent, whatever its Movement says
inline constexpr float AGENT_STIFFNESS = 20.0f;  // times the smaller mass
inline constexpr float AGENT_RESTITUTION = 0.0f; // critically damped
inline constexpr float STATIC_STIFFNESS = 100.0f; // times the agent's mass
inline constexpr float STATIC_RESTITUTION = 0.1f;
inline constexpr float STATIC_MASS = 1000000.0f; // the still body standing for an obstacle
} // namespace steering

// Spring-damper push on A away from an overlapping B: stiffness k on the relative penetration
// (R - |pB - pA|) / R, damping from the restitution applied per axis. Coincident centres give nothing,
// and so do bodies so heavy that the push does not fit a float.
void CircleCollisionResponse(const glm::vec2& position_a, component::physics& a, const glm::vec2& position_b,
                             const component::physics& b, float stiffness, float rest_distance, float restitution);

// Agent against agent: stiffness 20 x the smaller mass, rest distance rA + rB, critically damped.
void ResolveAgentCollision(component::physics& a, glm::vec2 position_a, float radius_a, glm::vec2 position_b,
                           const component::physics& b, float radius_b);

// Agent against a still obstacle: stiffness 100 x the agent's mass, restitution 0.1.
void ResolveStaticCollision(component::physics& body, glm::vec2 position, float radius, glm::vec2 obstacle,
                            float obstacle_radius);

// Full speed toward the target, minus the current velocity; (0, 0) on the target.
glm::vec2 Seek(const glm::vec2& position, const glm::vec2& velocity, const glm::vec2& target, float max_speed);
// Full speed away from the target, minus the current velocity; (0, 0) on the target.
glm::vec2 Flee(const glm::vec2& position, const glm::vec2& velocity, const glm::vec2& target, float max_speed);

// Toward the target, slowing within slowing_distance. A body inside it that is already at least as fast as
// desired is braked harder the closer it gets: the steering is divided by max(dist / slowing, floor).
glm::vec2 Arrive(const glm::vec2& position, const glm::vec2& velocity, const glm::vec2& target, float max_speed,
                 float slowing_distance, float divisor_floor);

// The steering that cancels the velocity in two steps of dt.
glm::vec2 Brake(const glm::vec2& velocity, float dt);

// A vector of length strength pointing from a toward b; (0, 0) when they coincide.
glm::vec2 ObstacleSteering(const glm::vec2& a, const glm::vec2& b, float strength);

// The two points where the lines from p touch the circle of radius r1 + r2 around c, each shifted by
// offset; counter-clockwise one first (in a y-up frame). A p on or inside that circle gets the circle's
// point toward p, twice.
std::pair<glm::vec2, glm::vec2> CircleTangentPoints(const glm::vec2& p, float radius_1, const glm::vec2& c,
                                                    float radius_2, const glm::vec2& offset);
