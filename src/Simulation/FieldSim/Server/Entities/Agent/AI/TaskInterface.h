#pragma once
// What an agent's task is: one entry of its task stack (component::AgentAI). Once per tick the task on
// top of the stack updates; it steers its own agent, records hits and shots in the agent's own buffers,
// and answers whether it keeps running, ends, or hands over to a new task. After the update the task on
// top reports what the agent looks like doing (AnimationState), which the agent renderer draws.
#include <memory>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Renderer/Animation.h"

class KdTree;

namespace AITask {

// What the stack does with the task after an update.
enum class Status : i32 {
    CONTINUE = 0, // keep it
    POP = 1,      // delete it; the task below resumes
    PUSH = 2,     // keep it and run new_task on top of it
    REPLACE = 3,  // delete it and run new_task in its place
};

class TaskInterface;

// An update's answer. new_task is set only with PUSH or REPLACE and then belongs to the stack; a PUSH or
// REPLACE without one is ignored by the stack (nothing is deleted).
struct TaskResult {
    Status status = Status::CONTINUE;
    std::unique_ptr<TaskInterface> new_task;

    static TaskResult Continue() { return {}; }
    static TaskResult Pop() { return {Status::POP, nullptr}; }
    static TaskResult Push(std::unique_ptr<TaskInterface> task) { return {Status::PUSH, std::move(task)}; }
    static TaskResult Replace(std::unique_ptr<TaskInterface> task) { return {Status::REPLACE, std::move(task)}; }
};

// What the agent's sprite shows: an animation facing a direction, counted in frames from start_tick.
struct AnimationState {
    u64 start_tick = 0;
    Animation animation = Animation::IDLE;
    Direction direction = Direction::DOWN;
    // Simulation ticks per animation frame. An attack with a weapon faster than 4 ticks gives 0 here;
    // AnimatedSprite::GetFrame treats 0 as 1.
    i32 speed = 4;

    bool operator==(const AnimationState&) const = default;
};

class TaskInterface {
public:
    explicit TaskInterface(u64 start_tick) : m_start_tick(start_tick) {}
    virtual ~TaskInterface() = default;
    TaskInterface(const TaskInterface&) = delete;
    TaskInterface& operator=(const TaskInterface&) = delete;

    // One tick of the task for `agent`. tick and dt are the tick being run and its length in seconds;
    // agents is the tick's agents tree (ids are agent entities). Runs on a worker thread, concurrently
    // with the other agents' tasks: it writes only its own agent's components (the force in its physics,
    // its MeleeAttackBuffer and ProjectileBuffer) and reads of other agents only their position, Health,
    // Team and the velocity of their physics (never the rest of it: each agent's force is being written
    // by its own task meanwhile).
    virtual TaskResult Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents) = 0;

    virtual AnimationState GetAnimationState(const ecs::registry& reg, ecs::entity agent) const = 0;

    // Debug view. Overrides open a tree node titled with their class name and call this first, which
    // draws "m_start_tick : %lu".
    virtual void DrawImGui() = 0;

    // The tick at which the task, or its current phase, started. Tasks pushed by other tasks start at
    // the next tick; the base tasks and ordered moves start at 0.
    u64 m_start_tick;
};

} // namespace AITask
