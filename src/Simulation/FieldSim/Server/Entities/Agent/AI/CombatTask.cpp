#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <imgui.h>

#include "Engine/MathKit.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentDraws.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/GroundPosition.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace AITask {

namespace {

// A melee fight in which no swing has begun for more than this many ticks gives up.
constexpr u64 GIVE_UP_TICKS = 30;
// A shield-wall fighter steps toward its target only while this close to where the fight began.
constexpr float WALL_HOLD = 0.5f;
// A ranged fighter past its cooldown starts a shot in one tick of this many, on average.
constexpr u32 SHOT_CHANCE = 5;

// Another agent's velocity, read on its own: that agent's force is being written by its task meanwhile.
glm::vec2 VelocityOf(const ecs::registry& reg, ecs::entity e)
{
    return reg.get<const component::physics>(e).velocity;
}

// "field - 1" of a weapon's tick count, wrapped as an unsigned 32-bit number: 0 gives 2^32 - 1.
u64 TicksMinusOne(i32 field)
{
    return static_cast<u32>(field) - 1u;
}

// Ticks per frame of an attack animation: the weapon's speed read as unsigned, divided by 4. Weapons
// faster than 4 ticks give 0, which the sprite's frame computation reads as 1.
i32 AttackAnimationSpeed(i32 weapon_speed)
{
    return static_cast<i32>(static_cast<u32>(weapon_speed) / 4u);
}

} // namespace

// --- MeleeCombat ---------------------------------------------------------------------------------

MeleeCombat::MeleeCombat(u64 start_tick, ecs::entity target, const glm::vec2& stand_pos)
    : TaskInterface(start_tick), m_target(target), m_stand_pos(stand_pos), m_begin_attack_tick(start_tick)
{
}

TaskResult MeleeCombat::Fight(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, bool may_close_in)
{
    const glm::vec2 p = PositionOf(reg, agent);
    const glm::vec2 q = PositionOf(reg, m_target);
    const glm::vec2 d = q - p;
    const float d2 = d.x * d.x + d.y * d.y;

    if (reg.get<const component::Health>(m_target).IsDead() || tick - m_begin_attack_tick > GIVE_UP_TICKS)
        return TaskResult::Pop();

    const auto& weapon = reg.get<const component::MeleeWeapon>(agent);
    const float reach2 = weapon.m_range * weapon.m_range;
    if (d2 > reach2 && may_close_in) {
        auto& body = reg.get<component::physics>(agent);
        const auto& movement = reg.get<const component::Movement>(agent);
        body.force += Arrive(p, body.velocity, q, movement.GetMaxSpeed(), movement.m_slowing_distance, dt) * body.mass;
    }

    switch (m_state) {
    case State::APPROACH:
        if (d2 < reach2 && tick - m_start_tick >= TicksMinusOne(weapon.m_cooldown)) {
            m_state = State::ATTACK;
            m_begin_attack_tick = tick + 1;
        }
        break;
    case State::ATTACK:
        // The hit lands at the end of the swing whether or not the target is still in reach.
        if (tick - m_begin_attack_tick >= TicksMinusOne(weapon.m_speed)) {
            m_start_tick = tick + 1;
            reg.get<component::MeleeAttackBuffer>(agent).targets.push_back(m_target);
            m_state = State::APPROACH;
        }
        break;
    }
    return TaskResult::Continue();
}

TaskResult MeleeCombat::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree*)
{
    return Fight(reg, agent, tick, dt, true);
}

AnimationState MeleeCombat::GetAnimationState(const ecs::registry& reg, ecs::entity agent) const
{
    const Direction facing = DirectionFromVector(PositionOf(reg, m_target) - PositionOf(reg, agent));
    if (m_state == State::ATTACK) {
        const i32 speed = AttackAnimationSpeed(reg.get<const component::MeleeWeapon>(agent).m_speed);
        return {m_begin_attack_tick, Animation::ATTACK, facing, speed};
    }
    return {m_start_tick, Animation::WALK, facing, 4};
}

void MeleeCombat::DrawFields(const char* title)
{
    if (!ImGui::TreeNode(title)) return;
    TaskInterface::DrawImGui();
    ImGui::Text("m_target : %u", ecs::to_integral(m_target));
    ImGui::DragFloat2("m_stand_pos", &m_stand_pos.x, 0.1f, 0.0f, 0.0f, "%.3f");
    ImGui::Text("m_begin_attack_tick : %lu", static_cast<unsigned long>(m_begin_attack_tick));
    if (m_state == State::ATTACK) ImGui::Text("m_state : %s", "State::ATTACK");
    if (m_state == State::APPROACH) ImGui::Text("m_state : %s", "State::APPROACH");
    ImGui::TreePop();
}

void MeleeCombat::DrawImGui()
{
    DrawFields("AITask::MeleeCombat");
}

// --- ShieldWallCombat ----------------------------------------------------------------------------

ShieldWallCombat::ShieldWallCombat(u64 start_tick, ecs::entity target, const glm::vec2& stand_pos,
                                   const glm::vec2& wall_pos)
    : MeleeCombat(start_tick, target, stand_pos), m_wall_pos(wall_pos)
{
}

TaskResult ShieldWallCombat::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree*)
{
    const bool on_the_line = glm::length(PositionOf(reg, agent) - m_wall_pos) < WALL_HOLD;
    return Fight(reg, agent, tick, dt, on_the_line);
}

void ShieldWallCombat::DrawImGui()
{
    DrawFields("AITask::ShieldWallCombat");
}

// --- RangedCombat --------------------------------------------------------------------------------

RangedCombat::RangedCombat(u64 start_tick, ecs::entity target)
    : TaskInterface(start_tick), m_target(target), m_begin_attack_tick(start_tick)
{
}

TaskResult RangedCombat::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float, KdTree*)
{
    const glm::vec2 p = PositionOf(reg, agent);
    const glm::vec2 q = PositionOf(reg, m_target);
    const float d = glm::length(q - p);
    const auto& weapon = reg.get<const component::RangedWeapon>(agent);

    if (d > weapon.m_range || reg.get<const component::Health>(m_target).IsDead()) return TaskResult::Pop();

    switch (m_state) {
    case State::COOLDOWN:
        if (tick - m_start_tick >= TicksMinusOne(weapon.m_cooldown) &&
            DrawFor(tick, agent, Draw::SHOT_CHANCE).NextBelow(SHOT_CHANCE) == 0) {
            m_state = State::ATTACK;
            m_begin_attack_tick = tick + 1;
        }
        break;
    case State::ATTACK:
        if (tick - m_begin_attack_tick >= TicksMinusOne(weapon.m_speed)) {
            m_state = State::COOLDOWN;
            m_start_tick = tick + 1;
            // The aiming error is m_accuracy per axis at full range, shrinking with the distance.
            const float f = weapon.m_range > 0.0f ? d / weapon.m_range : 0.0f;
            KeyedRandom errors = DrawFor(tick, agent, Draw::AIM_ERROR);
            const float ex = errors.NextFloat(-weapon.m_accuracy, weapon.m_accuracy) * f;
            const float ey = errors.NextFloat(-weapon.m_accuracy, weapon.m_accuracy) * f;
            const glm::vec2 aim = InterceptPoint(p, weapon.m_projectile_speed, q, VelocityOf(reg, m_target));
            // No interception (a target outrunning the projectile): the shot is lost, the cooldown runs.
            if (!std::isnan(aim.x)) {
                reg.get<component::ProjectileBuffer>(agent).projectiles.push_back(
                    FlyingProjectile{p, glm::vec2(aim.x + ex, aim.y + ey), weapon.m_projectile_speed,
                                     weapon.m_projectile});
            }
        }
        break;
    }
    return TaskResult::Continue();
}

AnimationState RangedCombat::GetAnimationState(const ecs::registry& reg, ecs::entity agent) const
{
    const Direction facing = DirectionFromVector(PositionOf(reg, m_target) - PositionOf(reg, agent));
    if (m_state == State::ATTACK) {
        const i32 speed = AttackAnimationSpeed(reg.get<const component::RangedWeapon>(agent).m_speed);
        return {m_begin_attack_tick, Animation::ATTACK, facing, speed};
    }
    return {m_start_tick, Animation::IDLE, facing, 4};
}

void RangedCombat::DrawImGui() {}

} // namespace AITask
