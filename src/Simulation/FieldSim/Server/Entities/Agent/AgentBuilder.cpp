/*
 * Assembles an agent entity from optional parts. Each setter stores its values and raises that
 * part's flag, and a repeat call overwrites them. Build creates one entity and emplaces only the
 * flagged components. Build is const, so one configured builder can produce many agents with the
 * same parts. Weapons come with the buffers the combat tasks write into, and the AI takes its
 * stand position from the build position.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"

#include <imgui.h>

#include "Engine/Assert.h"
#include "Renderer/AnimatedSprite.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"

void AgentBuilder::SetPosition(const glm::vec3& position)
{
    m_has_position = true;
    m_position = position;
}

void AgentBuilder::SetPhysics(float mass, const glm::vec2& velocity)
{
    m_has_physics = true;
    m_mass = mass;
    m_velocity = velocity;
}

void AgentBuilder::SetCircleCollider(float radius, bool is_static)
{
    m_has_collider = true;
    m_collider_radius = radius;
    m_collider_static = is_static;
}

void AgentBuilder::SetHealth(i32 hp)
{
    m_has_health = true;
    m_hp = hp;
}

void AgentBuilder::SetSprite(i32 sheet_index, std::shared_ptr<SpriteSheet> sheet, AnimationRange frames,
                             i32 animation_speed, float scale, const glm::vec2& offset)
{
    m_has_sprite = true;
    m_sprite_sheet_index = sheet_index;
    m_sprite_sheet = std::move(sheet);
    m_sprite_frames = frames;
    m_animation_speed = animation_speed;
    m_sprite_scale = scale;
    m_sprite_offset = offset;
}

void AgentBuilder::SetTeam(i32 team, ecs::entity division)
{
    m_has_team = true;
    m_team = team;
    m_division = division;
}

void AgentBuilder::SetMovement(float max_speed, float slowing_distance)
{
    m_has_movement = true;
    m_max_speed = max_speed;
    m_slowing_distance = slowing_distance;
}

void AgentBuilder::SetMeleeWeapon(i32 speed, i32 cooldown, float range, float damage)
{
    m_has_melee_weapon = true;
    m_melee_weapon = component::MeleeWeapon{speed, cooldown, range, damage};
}

void AgentBuilder::SetRangedWeapon(i32 speed, i32 cooldown, float range, float accuracy, float projectile_speed,
                                   u16 ammo, u32 projectile)
{
    m_has_ranged_weapon = true;
    m_ranged_weapon = component::RangedWeapon{speed, cooldown, range, accuracy, projectile_speed, ammo, projectile};
}

void AgentBuilder::SetAI(bool ranged)
{
    m_has_ai = true;
    m_ranged_ai = ranged;
}

ecs::entity AgentBuilder::Build(ecs::registry& reg) const
{
    const ecs::entity e = reg.create();
    if (m_has_position) reg.emplace<component::position>(e, m_position.x, m_position.y, m_position.z);
    if (m_has_physics)
        reg.emplace<component::physics>(e, m_velocity, glm::vec2(0.0f), glm::vec2(0.0f), m_mass);
    if (m_has_collider) {
        reg.emplace<component::circle_collider>(e, m_collider_radius);
        // A static collider is the ordinary circle collider plus an extra tag component, not a
        // different collider type.
        if (m_collider_static) reg.emplace<component::circle_collider_static>(e);
    }
    if (m_has_health) reg.emplace<component::Health>(e, m_hp);
    if (m_has_sprite) {
        QM_ASSERT(m_sprite_sheet && "AgentBuilder: a sprite part needs its sheet");
        // The sprite stores only the sheet index; the shared sheet is read here just for its cell
        // size.
        auto& sprite = reg.emplace<AnimatedSprite>(e, m_sprite_sheet_index, static_cast<u32>(m_animation_speed));
        sprite.start_frame = m_sprite_frames.start;
        sprite.frame_count = static_cast<u32>(m_sprite_frames.length);
        sprite.offset = m_sprite_offset;
        const i32 cell_w = m_sprite_sheet->GetCellWidth();
        const i32 cell_h = m_sprite_sheet->GetCellHeight();
        // A sheet without a cell height (nothing uploaded, or a broken document) draws square cells
        // rather than an infinitely wide sprite.
        const float aspect = cell_h > 0 ? static_cast<float>(cell_w) / static_cast<float>(cell_h) : 1.0f;
        sprite.SetSize(m_sprite_scale, aspect);
    }
    // The division entity stored here is what the archers' ordered-target lookup reads back.
    if (m_has_team) reg.emplace<component::Team>(e, m_team, m_division);
    if (m_has_movement) reg.emplace<component::Movement>(e, m_max_speed, m_slowing_distance, 1.0f);
    if (m_has_melee_weapon) {
        // Each weapon is emplaced together with the buffer its combat task records hits or shots
        // in, so an armed agent always has somewhere to write.
        reg.emplace<component::MeleeAttackBuffer>(e);
        reg.emplace<component::MeleeWeapon>(e, m_melee_weapon);
    }
    if (m_has_ranged_weapon) {
        reg.emplace<component::ProjectileBuffer>(e);
        reg.emplace<component::RangedWeapon>(e, m_ranged_weapon);
    }
    if (m_has_ai) {
        // A ranged AI reads the agent's RangedWeapon range on its search ticks, so a ranged AI
        // without that component is rejected here.
        QM_ASSERT((!m_ranged_ai || m_has_ranged_weapon) && "AgentBuilder: m_has_ranged_weapon (a ranged AI needs a ranged weapon)");
        // The stand position is the x and y of the build position, so a new agent starts at its
        // place with no drift to walk back from.
        reg.emplace<component::AgentAI>(e, glm::vec2(m_position.x, m_position.y), m_ranged_ai);
    }
    return e;
}

void AgentBuilder::DrawImGui() const
{
    // Only the parts that are set are shown, and among them only mass, collider and health.
    if (m_has_physics) ImGui::Text("Mass             : %f", static_cast<double>(m_mass));
    if (m_has_collider) {
        ImGui::Text("Collider radius  : %f", static_cast<double>(m_collider_radius));
        ImGui::Text("Collider static  : %s", m_collider_static ? "true" : "false");
    }
    if (m_has_health) ImGui::Text("HP               : %i", m_hp);
}
