#pragma once
// An agent's mind (a registry component): a stack of tasks whose top runs once per tick, and the
// animation state of that task as of the last update. Element 0 is a permanent idle task holding the
// agent's place (its stand position); orders reach the agent through GoTo, which clears everything
// above it and starts a move.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskInterface.h"

class KdTree;

namespace component {

class AgentAI {
public:
    // The base task is an AITask::IdleRanged when ranged, otherwise an AITask::IdleShieldWall, both
    // starting at tick 0 on stand_pos. The animation state starts as {0, IDLE, DOWN, 4}.
    AgentAI(const glm::vec2& stand_pos, bool ranged);
    // Deletes the tasks from the top down.
    ~AgentAI();
    AgentAI(AgentAI&&) noexcept = default;
    AgentAI& operator=(AgentAI&& other) noexcept;
    AgentAI(const AgentAI&) = delete;
    AgentAI& operator=(const AgentAI&) = delete;

    // One tick: runs the top task and applies its answer, then takes the animation state of the task
    // that is now on top (so a freshly pushed task shows in the same tick). A dead agent is left
    // untouched; an empty stack only writes "Warning : empty agent ai task!". Note the argument order:
    // the tree comes before the tick here and last in TaskInterface::Update.
    void Update(ecs::registry& reg, ecs::entity agent, KdTree* agents, u64 tick, float dt);

    // Hints for a loop over many agents, a few agents ahead of their updates: each update starts by
    // reading the running task through two pointers into the heap, and across tens of thousands of
    // agents those reads were most of the pass's time. Nothing is changed or required: an agent with
    // an empty stack is skipped.
    void PrefetchTaskSlot() const
    {
        if (!m_tasks.empty()) __builtin_prefetch(&m_tasks.back());
    }
    void PrefetchTask() const
    {
        if (!m_tasks.empty()) __builtin_prefetch(m_tasks.back().get());
    }

    // An order: drops every task above the base, makes goal the base's stand position and pushes an
    // AITask::ShieldWallMove to it (start tick 0, checks every 15 ticks, no delay).
    void GoTo(const glm::vec2& goal);

    // The base task's stand position. SetStandPos also retargets a running AITask::ShieldWallMove.
    glm::vec2 GetStandPos() const;
    void SetStandPos(const glm::vec2& pos);

    const AITask::AnimationState& GetAnimationState() const { return m_animation_state; }

    // What the top task is, by run-time type (a derived task counts as its base). All false on an
    // empty stack.
    bool IsInCombat() const; // AITask::MeleeCombat (and ShieldWallCombat) or AITask::RangedCombat
    bool IsIdle() const;     // AITask::Idle or derived
    bool IsMoving() const;   // AITask::Move or derived

    // Tree node "AgentAI": the stack size, then every task's view from the base up.
    void DrawImGui();

    // Element 0 is the base, the last element the running task.
    std::vector<std::unique_ptr<AITask::TaskInterface>> m_tasks;
    AITask::AnimationState m_animation_state{0, Animation::IDLE, Direction::DOWN, 4};

private:
    void PopAll();
};

} // namespace component
