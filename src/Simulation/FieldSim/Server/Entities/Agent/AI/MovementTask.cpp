/*
 * Walking tasks. Walk either pops the task once the agent stands at m_goal, or adds arrival
 * steering toward it. AttackMove and ShieldWallMove run an enemy check on their own rhythm,
 * counted from m_start_tick, before walking. On a tick where that check finds an enemy, they push
 * a fight instead of walking.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"

#include <glm/geometric.hpp>
#include <imgui.h>

#include "Engine/Assert.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/GroundPosition.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace AITask {

namespace {
constexpr float ARRIVED = 0.1f; // both distance to the goal and speed
constexpr float ATTACK_MOVE_REACH = 0.5f;
constexpr float SHIELD_WALL_MOVE_REACH = 0.8f;
} // namespace

Move::Move(u64 start_tick, const glm::vec2& goal) : TaskInterface(start_tick), m_goal(goal) {}

TaskResult Move::Walk(ecs::registry& reg, ecs::entity agent, float dt)
{
    const glm::vec2 p = PositionOf(reg, agent);
    auto& body = reg.get<component::physics>(agent);
    const glm::vec2 v = body.velocity;
    // Both limits must hold: an agent passing through the goal faster than 0.1 keeps steering and
    // is not popped.
    if (glm::length(p - m_goal) <= ARRIVED && glm::length(v) <= ARRIVED) return TaskResult::Pop();
    const auto& movement = reg.get<const component::Movement>(agent);
    body.force += Arrive(p, v, m_goal, movement.GetMaxSpeed(), movement.m_slowing_distance, dt) * body.mass;
    return TaskResult::Continue();
}

TaskResult Move::Update(ecs::registry& reg, ecs::entity agent, u64, float dt, KdTree*)
{
    return Walk(reg, agent, dt);
}

AnimationState Move::GetAnimationState(const ecs::registry& reg, ecs::entity agent) const
{
    return {m_start_tick, Animation::WALK, DirectionFromVector(m_goal - PositionOf(reg, agent)), 4};
}

void Move::DrawImGui()
{
    if (!ImGui::TreeNode("AITask::Move")) return;
    TaskInterface::DrawImGui();
    ImGui::DragFloat2("m_goal", &m_goal.x, 0.1f, 0.0f, 0.0f, "%.3f");
    ImGui::TreePop();
}

AttackMove::AttackMove(u64 start_tick, const glm::vec2& goal, u64 check_interval)
    : Move(start_tick, goal), m_check_interval(check_interval)
{
    QM_ASSERT(check_interval >= 1 && "AttackMove check interval below 1");
}

TaskResult AttackMove::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents)
{
    QM_ASSERT(agents != nullptr && "kd_tree = nullptr");
    // Counted from the task's own start, so the first check falls on the start tick itself (k =
    // 0), then every interval after it.
    if ((tick - m_start_tick) % m_check_interval == 0) {
        const ecs::entity enemy = FindClosestEnemy(reg, agent, agents, ATTACK_MOVE_REACH);
        // The fight's return point is where this walk was going.
        if (enemy != ecs::null) return TaskResult::Push(std::make_unique<MeleeCombat>(tick + 1, enemy, m_goal));
    }
    return Walk(reg, agent, dt);
}

void AttackMove::DrawImGui()
{
    if (!ImGui::TreeNode("AITask::AttackMove")) return;
    Move::DrawImGui();
    // The slider edits an int, so only the low 32 bits of the interval are shown and written back;
    // the high bits are kept as they were.
    int interval = static_cast<int>(static_cast<u32>(m_check_interval));
    ImGui::DragInt("m_check_interval", &interval, 1.0f, 1, 10000, "%d");
    if (interval < 1) interval = 1;
    m_check_interval = (m_check_interval & ~u64{0xFFFFFFFFu}) | static_cast<u32>(interval);
    ImGui::TreePop();
}

ShieldWallMove::ShieldWallMove(u64 start_tick, const glm::vec2& goal, i32 check_interval, u32 delay)
    : Move(start_tick, goal), m_check_interval(static_cast<u32>(check_interval)), m_delay(delay)
{
    QM_ASSERT(check_interval >= 1 && "ShieldWallMove check interval below 1");
}

TaskResult ShieldWallMove::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents)
{
    // Unsigned. With interval 15 and delay 30 the checks fall on k = 45, 60, 75 and so on, never
    // on k = 0, 15 or 30.
    const u64 k = tick - m_start_tick;
    if (k % m_check_interval == 0 && k > m_delay) {
        QM_ASSERT(agents != nullptr && "kd_tree = nullptr");
        const ecs::entity enemy = FindClosestEnemy(reg, agent, agents, SHIELD_WALL_MOVE_REACH);
        if (enemy != ecs::null)
            return TaskResult::Push(
                std::make_unique<ShieldWallCombat>(tick + 1, enemy, m_goal, PositionOf(reg, agent)));
    }
    return Walk(reg, agent, dt);
}

} // namespace AITask
