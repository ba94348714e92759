/*
 * Drives each agent through a stack of AI tasks. Update runs only the top task and applies its
 * answer: push, pop, replace or continue. The base task at element 0 must be an AITask::Idle.
 * GoTo, GetStandPos and SetStandPos reach it through BaseIdle to read or move the agent's place.
 * The Is queries look only at the top task, by run-time type.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"

#include <imgui.h>

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/IdleTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"

namespace component {

namespace {
// Ordered moves check for enemies at every positive multiple of this tick, in step with each other.
constexpr i32 ORDERED_MOVE_CHECK_INTERVAL = 15;

template <class T>
bool TopIs(const std::vector<std::unique_ptr<AITask::TaskInterface>>& tasks)
{
    return !tasks.empty() && dynamic_cast<const T*>(tasks.back().get()) != nullptr;
}
} // namespace

AgentAI::AgentAI(const glm::vec2& stand_pos, bool ranged)
{
    if (ranged) {
        m_tasks.push_back(std::make_unique<AITask::IdleRanged>(0, stand_pos));
    } else {
        m_tasks.push_back(std::make_unique<AITask::IdleShieldWall>(0, stand_pos));
    }
}

AgentAI::~AgentAI()
{
    PopAll();
}

AgentAI& AgentAI::operator=(AgentAI&& other) noexcept
{
    if (this != &other) {
        // The object's own tasks are destroyed, top down, before the other object's tasks are
        // taken over. Self-assignment is skipped, because it would destroy the very tasks it then
        // moves.
        PopAll();
        m_tasks = std::move(other.m_tasks);
        m_animation_state = other.m_animation_state;
    }
    return *this;
}

void AgentAI::PopAll()
{
    while (!m_tasks.empty()) m_tasks.pop_back();
}

void AgentAI::Update(ecs::registry& reg, ecs::entity agent, KdTree* agents, u64 tick, float dt)
{
    if (m_tasks.empty()) {
        Log("Warning : empty agent ai task!");
        return;
    }
    // A dead agent keeps the animation state it was last given.
    if (reg.get<const Health>(agent).IsDead()) return;

    AITask::TaskResult result = m_tasks.back()->Update(reg, agent, tick, dt, agents);
    switch (result.status) {
    case AITask::Status::PUSH:
        // A PUSH without a task changes nothing.
        if (result.new_task) m_tasks.push_back(std::move(result.new_task));
        break;
    case AITask::Status::POP:
        // Popping the base task empties the stack. The guard below then skips the animation
        // update, and every later update only logs the warning.
        m_tasks.pop_back();
        break;
    case AITask::Status::REPLACE:
        // Without a successor the running task stays: an empty stack would leave the agent mindless.
        if (result.new_task) {
            m_tasks.pop_back();
            m_tasks.push_back(std::move(result.new_task));
        }
        break;
    case AITask::Status::CONTINUE:
        break;
    }

    if (!m_tasks.empty()) m_animation_state = m_tasks.back()->GetAnimationState(reg, agent);
}

namespace {
AITask::Idle* BaseIdle(const std::vector<std::unique_ptr<AITask::TaskInterface>>& tasks)
{
    // These assert, rather than check, that the stack is non-empty and that its base is an Idle.
    // GoTo and both stand-position calls rely on this.
    QM_ASSERT(!tasks.empty() && "Error: AgentAI task stack is empty");
    auto* idle_task = dynamic_cast<AITask::Idle*>(tasks.front().get());
    QM_ASSERT(idle_task && "Error: Base AITask is not of type AITask::Idle");
    return idle_task;
}
} // namespace

void AgentAI::GoTo(const glm::vec2& goal)
{
    AITask::Idle* base = BaseIdle(m_tasks);
    while (m_tasks.size() > 1) m_tasks.pop_back();
    base->m_stand_pos = goal;
    // Start tick 0: every agent sent by an order looks for enemies on the same ticks.
    m_tasks.push_back(std::make_unique<AITask::ShieldWallMove>(0, goal, ORDERED_MOVE_CHECK_INTERVAL, 0));
}

glm::vec2 AgentAI::GetStandPos() const
{
    return BaseIdle(m_tasks)->m_stand_pos;
}

void AgentAI::SetStandPos(const glm::vec2& pos)
{
    BaseIdle(m_tasks)->m_stand_pos = pos;
    // Only a ShieldWallMove on top is retargeted. A move deeper in the stack, or a move of another
    // kind, keeps its goal.
    if (auto* move = dynamic_cast<AITask::ShieldWallMove*>(m_tasks.back().get())) move->m_goal = pos;
}

bool AgentAI::IsInCombat() const
{
    return TopIs<AITask::MeleeCombat>(m_tasks) || TopIs<AITask::RangedCombat>(m_tasks);
}

bool AgentAI::IsIdle() const
{
    return TopIs<AITask::Idle>(m_tasks);
}

bool AgentAI::IsMoving() const
{
    return TopIs<AITask::Move>(m_tasks);
}

void AgentAI::DrawImGui()
{
    if (!ImGui::TreeNodeEx("AgentAI", ImGuiTreeNodeFlags_DefaultOpen)) return;
    // The size is cast to unsigned long to match %lu wherever size_t has a different type.
    ImGui::Text("Task stack size : %lu", static_cast<unsigned long>(m_tasks.size()));
    for (const auto& task : m_tasks) task->DrawImGui();
    ImGui::TreePop();
}

} // namespace component
