/*
 * Idle behaviour at the base of an agent's task stack. Watch brakes the agent every tick and, on
 * search ticks, does one of three things: it pushes a fight against the closest enemy in reach,
 * pushes a walk back to m_stand_pos, or keeps waiting. Idle and IdleShieldWall differ only in the
 * stance they pass to Watch. IdleRanged runs the plain watch first and, only when that pushes
 * nothing, looks for a bow target on its own interval. Every task pushed here starts at tick + 1.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/IdleTask.h"

#include <imgui.h>

#include "Engine/Assert.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace AITask {

namespace {
// Compared as a squared distance to avoid a square root: an agent 0.25 away gives 0.0625, not
// above 0.09, so it stays put.
constexpr float DRIFT_SQUARED = 0.3f * 0.3f; // farther than 0.3 from its place, an idle agent walks back
constexpr i32 RETURN_CHECK_INTERVAL = 15;
// A shield-wall walk back checks for enemies only after more than 30 ticks, at multiples of 15, so
// its first check comes at 45.
constexpr u32 SHIELD_WALL_RETURN_DELAY = 30;

// The division the agent's archer division was sent against, or null. Archers sent against one
// division shot at whichever enemy stood in range: beside another division they brought down nearly
// as many of it as of their target, and at the end of a battle they spread their shots over scattered
// remnants, where a shot hits a lone soldier about once in a hundred.
ecs::entity OrderedTarget(const ecs::registry& reg, ecs::entity agent)
{
    // Any missing link ends in null and sends the caller to a search over any enemy: no division,
    // no Division component, or an AI that is not the archer AI.
    const ecs::entity own = reg.get<const component::Team>(agent).division;
    if (ecs::is_null(own)) return ecs::null;
    const Division* division = reg.try_get<Division>(own);
    if (division == nullptr) return ecs::null;
    const auto* archers = std::get_if<DivisionArcherAI>(&division->GetAI().AsVariant());
    return archers == nullptr ? ecs::null : archers->m_target;
}

} // namespace

Idle::Idle(u64 start_tick, const glm::vec2& stand_pos) : TaskInterface(start_tick), m_stand_pos(stand_pos) {}

TaskResult Idle::Watch(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents, Stance stance)
{
    QM_ASSERT(agents != nullptr && "kd_tree = nullptr");
    auto& body = reg.get<component::physics>(agent);
    // Braking runs every tick, before the interval test, so an idle agent slows to a stop between
    // searches.
    body.force += Brake(body.velocity, dt) * body.mass;

    // The test uses the absolute tick, not the task's start, so every idle agent with the same
    // interval searches on the same ticks: with 30, ticks 0, 30, 60 and so on.
    if (tick % static_cast<u64>(m_update_interval) != 0) return TaskResult::Continue();

    const auto& pos = reg.get<const component::position>(agent);
    const glm::vec2 p(pos.x, pos.y);
    const float melee_range = reg.get<const component::MeleeWeapon>(agent).m_range;
    const bool wall = stance == Stance::SHIELD_WALL;

    const ecs::entity enemy = FindClosestEnemy(reg, agent, agents, wall ? melee_range : 2.0f * melee_range);
    if (enemy != ecs::null) {
        // The wall point is p, where the agent stands on this search tick, not its stand position.
        if (wall) return TaskResult::Push(std::make_unique<ShieldWallCombat>(tick + 1, enemy, m_stand_pos, p));
        return TaskResult::Push(std::make_unique<MeleeCombat>(tick + 1, enemy, m_stand_pos));
    }

    const glm::vec2 d = p - m_stand_pos;
    if (d.x * d.x + d.y * d.y > DRIFT_SQUARED) {
        if (wall)
            return TaskResult::Push(std::make_unique<ShieldWallMove>(tick + 1, m_stand_pos, RETURN_CHECK_INTERVAL,
                                                                     SHIELD_WALL_RETURN_DELAY));
        return TaskResult::Push(std::make_unique<AttackMove>(tick + 1, m_stand_pos, RETURN_CHECK_INTERVAL));
    }
    return TaskResult::Continue();
}

TaskResult Idle::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents)
{
    return Watch(reg, agent, tick, dt, agents, Stance::PLAIN);
}

AnimationState Idle::GetAnimationState(const ecs::registry& reg, ecs::entity agent) const
{
    const auto& pos = reg.get<const component::position>(agent);
    return {m_start_tick, Animation::IDLE, DirectionFromVector(m_stand_pos - glm::vec2(pos.x, pos.y)), 3};
}

void Idle::DrawImGui()
{
    if (!ImGui::TreeNode("AITask::Idle")) return;
    TaskInterface::DrawImGui();
    ImGui::DragInt("m_update_interval", &m_update_interval, 1.0f, 1, 10000, "%d");
    // Clamped again after the drag, because Watch takes the tick modulo this value and 0 would
    // divide by zero.
    if (m_update_interval < 1) m_update_interval = 1;
    ImGui::DragFloat2("m_stand_pos", &m_stand_pos.x, 0.1f, 0.0f, 0.0f, "%.3f");
    ImGui::TreePop();
}

IdleShieldWall::IdleShieldWall(u64 start_tick, const glm::vec2& stand_pos) : Idle(start_tick, stand_pos) {}

TaskResult IdleShieldWall::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents)
{
    return Watch(reg, agent, tick, dt, agents, Stance::SHIELD_WALL);
}

IdleRanged::IdleRanged(u64 start_tick, const glm::vec2& stand_pos) : Idle(start_tick, stand_pos) {}

TaskResult IdleRanged::Update(ecs::registry& reg, ecs::entity agent, u64 tick, float dt, KdTree* agents)
{
    TaskResult melee = Watch(reg, agent, tick, dt, agents, Stance::PLAIN);
    // new_task is set only when Watch pushed a fight or a walk back, and that result is returned
    // before any bow search.
    if (melee.new_task) return melee;

    // Also on the absolute tick: with 60 and 30, both searches fall on ticks 0, 60, 120, and the
    // melee one has already run first.
    if (tick % static_cast<u64>(m_ranged_check_interval) == 0) {
        const float bow_range = reg.get<const component::RangedWeapon>(agent).m_range;
        const ecs::entity ordered = OrderedTarget(reg, agent);
        // The ordered division is searched first. The tree-wide search runs only when none of its
        // soldiers is in bow range, and it draws with a different key.
        ecs::entity enemy = ecs::is_null(ordered) ? ecs::null : FindRandomEnemyOf(reg, agent, ordered, bow_range, tick);
        if (enemy == ecs::null) enemy = FindRandomEnemy(reg, agent, agents, bow_range, tick);
        if (enemy != ecs::null) return TaskResult::Push(std::make_unique<RangedCombat>(tick + 1, enemy));
    }
    return TaskResult::Continue();
}

} // namespace AITask
