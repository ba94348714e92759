#pragma once
// Movement tasks walk an agent to a point with arrival steering and end once it stands (within 0.1,
// slower than 0.1) at the goal. The variants watch for enemies on the way:
//
//   Move            the plain walk the others fall back to (nothing creates one on its own)
//   AttackMove      an idle agent's walk back to its place: every m_check_interval ticks from its start,
//                   an enemy closer than 0.5 starts a MeleeCombat
//   ShieldWallMove  every ordered move and the shield-wall walk back: every m_check_interval ticks once
//                   more than m_delay ticks have passed, an enemy closer than 0.8 starts a
//                   ShieldWallCombat with the wall where the agent stands
//
// A fight pushed by a move runs on top of it; the move resumes afterwards with its goal and rhythm.
#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskInterface.h"

namespace AITask {

class Move : public TaskInterface {
public:
    Move(u64 start_tick, const glm::vec2& goal);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
    // {m_start_tick, WALK, facing the goal, 4 ticks per frame}, for every movement task.
    AnimationState GetAnimationState(const ecs::registry& reg, ecs::entity agent) const override;
    void DrawImGui() override;

    glm::vec2 m_goal;

protected:
    // The walk itself: POP at the goal, otherwise arrival steering added to the agent's force.
    TaskResult Walk(ecs::registry& reg, ecs::entity agent, float dt);
};

class AttackMove : public Move {
public:
    AttackMove(u64 start_tick, const glm::vec2& goal, u64 check_interval);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;
    void DrawImGui() override;

    u64 m_check_interval; // at least 1
};

class ShieldWallMove : public Move {
public:
    ShieldWallMove(u64 start_tick, const glm::vec2& goal, i32 check_interval, u32 delay);

    TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) override;

    u32 m_check_interval; // at least 1
    u32 m_delay;          // ticks after the start without enemy checks
};

} // namespace AITask
