#include "Simulation/FieldSim/Server/Steering.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

void component::physics::Integrate(position& pos, float step)
{
    const glm::vec2 a_old = acceleration;
    glm::vec2 a_new = force / mass - steering::DRAG * velocity;
    const float a_sq = a_new.x * a_new.x + a_new.y * a_new.y;
    if (a_sq > steering::MAX_ACCELERATION * steering::MAX_ACCELERATION)
        a_new = a_new * (1.0f / std::sqrt(a_sq)) * steering::MAX_ACCELERATION;

    // The position moves with the acceleration of the previous step, the velocity with the average.
    const float half_step_sq = step * step * 0.5f;
    pos.x = (step * velocity.x + pos.x) + half_step_sq * a_old.x;
    pos.y = (step * velocity.y + pos.y) + half_step_sq * a_old.y;
    force = glm::vec2(0.0f);
    acceleration = a_new;
    velocity = velocity + (a_old + a_new) * (step * 0.5f);

    const float v_sq = velocity.x * velocity.x + velocity.y * velocity.y;
    if (v_sq > steering::MAX_SPEED * steering::MAX_SPEED)
        velocity = velocity * (1.0f / std::sqrt(v_sq)) * steering::MAX_SPEED;
}

void CircleCollisionResponse(const glm::vec2& position_a, component::physics& a, const glm::vec2& position_b,
                             const component::physics& b, float stiffness, float rest_distance, float restitution)
{
    const glm::vec2 d = position_b - position_a;
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    const float penetration = (rest_distance - dist) / rest_distance;
    if (!(penetration > 0.0f) || !(dist > 0.0f)) return;

    const glm::vec2 n = d / dist;
    // The product of two masses, and stiffness times mass, leave float range long before the masses
    // do (from about 1.8e19): both are taken in double.
    const double reduced_mass = static_cast<double>(a.mass) * b.mass / (static_cast<double>(a.mass) + b.mass);
    // Damping ratio of a spring whose bounce keeps `restitution` of the speed: 1 (critical) for 0.
    const float ln_e = std::log(restitution);
    const float ratio = static_cast<float>(std::numbers::pi / static_cast<double>(ln_e));
    const float zeta = 1.0f / std::sqrt(1.0f + ratio * ratio);
    const float damping = static_cast<float>(2.0 * zeta * std::sqrt(static_cast<double>(stiffness) * reduced_mass));

    // Damping acts per axis, each on its own relative-velocity component.
    const glm::vec2 push(damping * (b.velocity.x - a.velocity.x) * n.x * n.x - stiffness * penetration * n.x,
                         damping * (b.velocity.y - a.velocity.y) * n.y * n.y - stiffness * penetration * n.y);
    // Bodies too heavy for float forces are left unresolved rather than given an infinite or NaN push,
    // which would make their position NaN and spread to every agent they touch.
    if (!std::isfinite(push.x) || !std::isfinite(push.y)) return;
    a.force += push;
}

void ResolveAgentCollision(component::physics& a, glm::vec2 position_a, float radius_a, glm::vec2 position_b,
                           const component::physics& b, float radius_b)
{
    CircleCollisionResponse(position_a, a, position_b, b, std::min(b.mass, a.mass) * steering::AGENT_STIFFNESS,
                            radius_a + radius_b, steering::AGENT_RESTITUTION);
}

void ResolveStaticCollision(component::physics& body, glm::vec2 position, float radius, glm::vec2 obstacle,
                            float obstacle_radius)
{
    component::physics still;
    still.mass = steering::STATIC_MASS;
    CircleCollisionResponse(position, body, obstacle, still, steering::STATIC_STIFFNESS * body.mass,
                            radius + obstacle_radius, steering::STATIC_RESTITUTION);
}

glm::vec2 Seek(const glm::vec2& position, const glm::vec2& velocity, const glm::vec2& target, float max_speed)
{
    const glm::vec2 d = target - position;
    if (d.x == 0.0f && d.y == 0.0f) return glm::vec2(0.0f);
    return d / glm::length(d) * max_speed - velocity;
}

glm::vec2 Flee(const glm::vec2& position, const glm::vec2& velocity, const glm::vec2& target, float max_speed)
{
    return -Seek(position, velocity, target, max_speed);
}

glm::vec2 Arrive(const glm::vec2& position, const glm::vec2& velocity, const glm::vec2& target, float max_speed,
                 float slowing_distance, float divisor_floor)
{
    const glm::vec2 d = target - position;
    const float dist = glm::length(d);
    if (dist == 0.0f) return glm::vec2(0.0f);
    const float r = dist / slowing_distance;
    const float speed = std::min(max_speed, r * max_speed);
    const glm::vec2 desired = d * (speed / dist);
    glm::vec2 steer = desired - velocity;
    if (slowing_distance > dist && glm::dot(velocity, velocity) >= glm::dot(desired, desired))
        steer = steer / std::max(r, divisor_floor);
    return steer;
}

glm::vec2 Brake(const glm::vec2& velocity, float dt)
{
    return glm::vec2((0.0f - velocity.x) / (dt + dt), (0.0f - velocity.y) / (dt + dt));
}

glm::vec2 ObstacleSteering(const glm::vec2& a, const glm::vec2& b, float strength)
{
    const glm::vec2 d = a - b;
    const float d_sq = d.x * d.x + d.y * d.y;
    if (d_sq == 0.0f) return glm::vec2(0.0f);
    return -(d / std::sqrt(d_sq)) * strength;
}

std::pair<glm::vec2, glm::vec2> CircleTangentPoints(const glm::vec2& p, float radius_1, const glm::vec2& c,
                                                    float radius_2, const glm::vec2& offset)
{
    // A tangent point q sees p at a right angle, so the angle at c between p and q is acos(R / dist)
    // (asin(R / dist) is the angle at p, and turned about c it gives points whose lines from p cut the
    // circle). For p on the circle rounding can put R / dist a little above 1, where acos is NaN: the
    // clamp makes that p its own tangent point, and makes a p inside the circle behave the same way.
    const float R = radius_1 + radius_2;
    const float dist = glm::length(p - c);
    const float alpha = std::acos(std::min(R / dist, 1.0f));
    const float theta = std::atan2(p.y - c.y, p.x - c.x);
    return {glm::vec2(c.x + R * std::cos(theta + alpha) + offset.x, c.y + R * std::sin(theta + alpha) + offset.y),
            glm::vec2(c.x + R * std::cos(theta - alpha) + offset.x, c.y + R * std::sin(theta - alpha) + offset.y)};
}
