#pragma once
// Idle tasks: the permanent base of every task stack. An idle agent brakes every tick and, every
// m_update_interval ticks, looks for an enemy within reach of its melee weapon; finding one it starts
// a fight, finding none while it has drifted more than 0.3 from its place it walks back.
//
//   Idle            plain melee: reach 2 x melee range, MeleeCombat, AttackMove back to the place
//   IdleShieldWall  holds the line: reach 1 x melee range, ShieldWallCombat, ShieldWallMove back
//   IdleRanged      Idle first; then every m_ranged_check_interval ticks a random enemy within bow
//                   range starts a RangedCombat: one of the division its archer division was sent
//                   against when any of them is in range, else any
//
// Built agents get an IdleRanged (ranged AI) or an IdleShieldWall base; a plain Idle is only a base class.
#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskInterface.h"

namespace AITask {

class Idle : public TaskInterface {
public:
    Idle(u64 start_tick, const glm::vec2& stand_pos);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
    // {m_start_tick, IDLE, facing the stand position, 3 ticks per frame}. Base tasks start at 0, so all
    // idle agents animate in step.
    AnimationState GetAnimationState(const ecs::registry& reg, ecs::entity agent) const override;
    void DrawImGui() override;

    glm::vec2 m_stand_pos;      // the agent's place; moved by AgentAI::GoTo and AgentAI::SetStandPos
    i32 m_update_interval = 30; // ticks between enemy searches, at least 1

protected:
    enum class Stance { PLAIN, SHIELD_WALL };
    // Brakes, and on a search tick looks for an enemy within reach or a reason to walk back.
    TaskResult Watch(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents, Stance stance);
};

class IdleShieldWall : public Idle {
public:
    IdleShieldWall(u64 start_tick, const glm::vec2& stand_pos);
    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
};

class IdleRanged : public Idle {
public:
    IdleRanged(u64 start_tick, const glm::vec2& stand_pos);
    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;

    // Ticks between searches for a bow target, at least 1. A multiple of m_update_interval, so a melee
    // threat (or the walk back) wins over shooting on a tick that has both searches.
    u32 m_ranged_check_interval = 60;
};

} // namespace AITask
