#pragma once
// Combat tasks fight one target until it dies, gets away or the fight stalls. They only record hits
// and shots in their agent's own buffers; damage and flight belong to the serial systems later in the
// tick.
//
//   MeleeCombat       closes in, waits out the cooldown, swings for `speed` ticks and records the hit at
//                     the end of the swing; gives up when no swing has begun for more than 30 ticks
//   ShieldWallCombat  the same, but steps toward the target only while within 0.5 of where the fight
//                     began, so a shield line keeps its shape
//   RangedCombat      stands; after each cooldown starts a shot with a one-in-five chance per tick, aims
//                     where the projectile meets the moving target, with an error growing with distance
//
// Weapon thresholds "speed - 1" and "cooldown - 1" wrap as unsigned 32-bit numbers: a field of 0 waits
// 2^32 - 1 ticks, that is for ever.
#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskInterface.h"

namespace AITask {

class MeleeCombat : public TaskInterface {
public:
    enum class State : i32 {
        ATTACK = 0,   // swinging; the hit lands speed ticks after the swing began
        APPROACH = 1, // closing in and waiting out the cooldown
    };

    // The fight starts approaching; start_tick begins the first cooldown.
    MeleeCombat(u64 start_tick, ecs::entity target, const glm::vec2& stand_pos);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
    // APPROACH: {m_start_tick, WALK, facing the target, 4}; ATTACK: {m_begin_attack_tick, ATTACK, facing
    // the target, weapon speed / 4}.
    AnimationState GetAnimationState(const ecs::registry& reg, ecs::entity agent) const override;
    void DrawImGui() override;

    ecs::entity m_target;
    glm::vec2 m_stand_pos;    // where the pusher wanted the agent; shown, not used by the fight
    u64 m_begin_attack_tick;  // when the current or last swing began (the push, before the first)
    State m_state = State::APPROACH;

protected:
    // The fight; steps toward a target out of reach only when may_close_in.
    TaskResult Fight(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, bool may_close_in);
    void DrawFields(const char* title);
};

class ShieldWallCombat : public MeleeCombat {
public:
    ShieldWallCombat(u64 start_tick, ecs::entity target, const glm::vec2& stand_pos, const glm::vec2& wall_pos);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
    void DrawImGui() override;

    glm::vec2 m_wall_pos; // where the agent stood when the fight began
};

class RangedCombat : public TaskInterface {
public:
    enum class State : i32 {
        ATTACK = 0,   // drawing a shot
        COOLDOWN = 1, // waiting
    };

    RangedCombat(u64 start_tick, ecs::entity target);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
    // COOLDOWN: {m_start_tick, IDLE, facing the target, 4}; ATTACK: {m_begin_attack_tick, ATTACK, facing
    // the target, weapon speed / 4}.
    AnimationState GetAnimationState(const ecs::registry& reg, ecs::entity agent) const override;
    void DrawImGui() override; // draws nothing

    ecs::entity m_target;
    State m_state = State::COOLDOWN;
    u64 m_begin_attack_tick; // when the current or last shot began (the push, before the first)
};

} // namespace AITask
