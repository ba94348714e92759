#pragma once
// The template of one kind of soldier: optional parts, each a presence flag with its values, from which
// Build creates an agent entity with exactly the components whose flags are set. The module's agent
// loader fills one per agent document; every division template holds a copy and builds its agents
// through it (after SetPosition and SetTeam). A plain value: copies share the sprite sheet.
//
// Fill it through the setters: each raises its part's flag and stores its arguments, nothing else.
#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Renderer/Animation.h"
#include "Simulation/FieldSim/Server/Components.h"

class SpriteSheet;

class AgentBuilder {
public:
    void SetPosition(const glm::vec3& position);
    void SetPhysics(float mass, const glm::vec2& velocity);
    void SetCircleCollider(float radius, bool is_static);
    void SetHealth(i32 hp);
    // sheet_index is the sheet's index in the module's SpriteSheetDB; the sheet itself gives the cell
    // proportions of the drawn sprite.
    void SetSprite(i32 sheet_index, std::shared_ptr<SpriteSheet> sheet, AnimationRange frames, i32 animation_speed,
                   float scale, const glm::vec2& offset);
    void SetTeam(i32 team, ecs::entity division);
    void SetMovement(float max_speed, float slowing_distance);
    void SetMeleeWeapon(i32 speed, i32 cooldown, float range, float damage);
    void SetRangedWeapon(i32 speed, i32 cooldown, float range, float accuracy, float projectile_speed, u16 ammo,
                         u32 projectile);
    // A ranged AI shoots, so it needs a ranged weapon by the time Build runs (asserted there).
    void SetAI(bool ranged);

    // Creates one agent: position, physics, collider (+ static tag), Health, AnimatedSprite, Team,
    // Movement, MeleeAttackBuffer + MeleeWeapon, ProjectileBuffer + RangedWeapon, AgentAI, in that order,
    // each only when its part is present. The AI's first stand position is m_position's x, y, whether or
    // not the position part is present. The builder is not changed.
    ecs::entity Build(ecs::registry& reg) const;

    // The ranged weapon's range, whether or not the part is present (the archer division AI's range).
    float GetRangedWeaponRange() const { return m_ranged_weapon.m_range; }
    std::shared_ptr<SpriteSheet> GetSpriteSheet() const { return m_sprite_sheet; }
    i32 GetSpriteSheetIndex() const { return m_sprite_sheet_index; }

    // Debug lines for the present parts: mass, collider radius and static flag, hp.
    void DrawImGui() const;

    bool m_has_position = false;
    glm::vec3 m_position{0.0f, 0.0f, 0.0f};

    bool m_has_physics = false;
    glm::vec2 m_velocity{0.0f, 0.0f};
    float m_mass = 1.0f;

    bool m_has_collider = false;
    bool m_collider_static = false;
    float m_collider_radius = 1.0f;

    bool m_has_health = false;
    i32 m_hp = 1;

    bool m_has_sprite = false;
    std::shared_ptr<SpriteSheet> m_sprite_sheet;
    i32 m_sprite_sheet_index = 0;
    float m_sprite_scale = 1.0f;
    glm::vec2 m_sprite_offset{0.0f, 0.0f};
    AnimationRange m_sprite_frames{0, 1};
    i32 m_animation_speed = 1; // ticks per frame

    bool m_has_team = false;
    i32 m_team = 0;
    ecs::entity m_division = ecs::null;

    bool m_has_movement = false;
    float m_max_speed = 1.0f;
    float m_slowing_distance = 1.0f;

    bool m_has_melee_weapon = false;
    component::MeleeWeapon m_melee_weapon{4, 4, 1.0f, 10.0f};

    bool m_has_ranged_weapon = false;
    component::RangedWeapon m_ranged_weapon{4, 4, 1.0f, 1.0f, 20.0f, 32, 0};

    bool m_has_ai = false;
    bool m_ranged_ai = false;
};
