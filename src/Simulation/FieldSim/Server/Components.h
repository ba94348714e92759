#pragma once
// The agent's components: body, health, movement limits, team, weapons and the two per-tick buffers
// through which an agent's own tasks hand hits and shots to the serial systems. Plain data; the
// registry's debug name of each is its full type name ("component::Health").
#include <algorithm>
#include <limits>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Entity.h"
#include "Engine/Types.h"

// A shot in flight: in an agent's ProjectileBuffer until the projectile system takes it over.
struct FlyingProjectile {
    glm::vec2 position{0.0f}; // world units; starts at the shooter
    glm::vec2 target{0.0f};   // the aim point
    float speed = 0.0f;       // world units per second
    u32 projectile = 0;       // index into the ProjectileTable
};

namespace component {

struct position {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f; // draw depth; a sunk corpse goes to -2000
};

struct physics {
    glm::vec2 velocity{0.0f};
    glm::vec2 acceleration{0.0f}; // from the last integration step
    glm::vec2 force{0.0f};        // accumulated during a tick, consumed by Integrate
    float mass = 1.0f;            // positive

    // One velocity-Verlet step of `step` seconds with drag and clamps (Steering.cpp).
    void Integrate(position& pos, float step);
};

struct circle_collider {
    float radius = 0.0f;
};

// Marks an immovable collider. The physics system does not handle it and refuses to run while one exists.
struct circle_collider_static {};

class Health {
public:
    static constexpr u64 NOT_DEAD = std::numeric_limits<u64>::max();

    explicit Health(i32 hp) : hp(hp) {}

    bool IsDead() const { return hp < 1; }

    // Lowers hp (it may go below zero; it stops at the limits of i32 rather than wrap). True exactly
    // once in the agent's life: for the first hit that leaves hp at or below 0, whose tick becomes the
    // death tick.
    bool TakeDamage(i32 damage, u64 tick)
    {
        const i64 lowered = static_cast<i64>(hp) - damage;
        hp = static_cast<i32>(std::clamp<i64>(lowered, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
        if (hp <= 0 && m_death_tick > tick) {
            m_death_tick = tick;
            return true;
        }
        return false;
    }

    i32 GetHP() const { return hp; }
    u64 GetDeathTick() const { return m_death_tick; }

    i32 hp;

private:
    u64 m_death_tick = NOT_DEAD;
};

struct Movement {
    float m_max_speed = 0.0f;
    float m_slowing_distance = 0.0f; // arrivals slow down within this distance
    float m_multiplier = 1.0f;       // factor on the speed limit

    float GetMaxSpeed() const { return m_max_speed * m_multiplier; }
};

struct Team {
    i32 team = 0;                      // the army index
    ecs::entity division = ecs::null;  // the owning division, null until one takes the agent
};

struct MeleeWeapon {
    i32 m_speed = 0;      // ticks one attack takes; the hit lands at its end
    i32 m_cooldown = 0;   // ticks between the end of an attack and the start of the next
    float m_range = 0.0f;
    float m_damage = 0.0f; // applied truncated to an integer
};

struct RangedWeapon {
    i32 m_speed = 0;    // ticks one shot takes
    i32 m_cooldown = 0; // ticks between shots
    float m_range = 0.0f;
    float m_accuracy = 0.0f;         // aim error half-width at full range
    float m_projectile_speed = 0.0f;
    u16 m_ammo = 0;                  // from the weapon document; nothing in a battle reads or lowers it
    u32 m_projectile = 0;            // index into the ProjectileTable
};

// Targets this agent hit in the current tick; the health system applies and empties it.
struct MeleeAttackBuffer {
    std::vector<ecs::entity> targets;
};

// Shots this agent released in the current tick; the projectile system takes them over.
struct ProjectileBuffer {
    std::vector<FlyingProjectile> projectiles;
};

} // namespace component

// Inspector editors (ComponentEditors.cpp): tree nodes, open by default, that return true when the user
// changed a value this frame (false while collapsed). Callers edit a copy and write it back on true.
bool EditCircleCollider(component::circle_collider& collider);
bool EditHealth(component::Health& health);
bool EditMovement(component::Movement& movement);
bool EditTeam(component::Team& team); // draws nothing: the team is never edited
bool EditPhysics(component::physics& body);
bool EditPosition(component::position& pos);
