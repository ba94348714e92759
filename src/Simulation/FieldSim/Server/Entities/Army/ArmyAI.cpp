#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"

bool ArmyAI::IsPlanDue(u64 tick) const
{
    return m_last_plan_tick == 0 || tick - m_last_plan_tick > PLAN_INTERVAL;
}

bool ArmyAI::TakeAttackTry(ecs::entity division, u64 tick)
{
    const auto it = m_last_attack_order.find(division);
    if (it != m_last_attack_order.end() && tick - it->second < ATTACK_INTERVAL) return false;
    m_last_attack_order[division] = tick;
    return true;
}

void ArmyAI::Update(SimContext& ctx, ecs::entity army_entity, Army& army)
{
    if (army.IsDead()) return;
    if (army.HasFreeDivision(ctx) && IsPlanDue(ctx.tick)) {
        Plan(ctx, army_entity, army);
        return;
    }
    OrderLocalAttacks(ctx, army);
}

void ArmyAI::Plan(SimContext& ctx, ecs::entity army_entity, Army& army)
{
    const ecs::entity enemy = army.FindClosestEnemyArmy(ctx, army_entity);
    if (enemy != ecs::null) {
        const Army& other = ctx.reg.get<Army>(enemy);
        glm::vec2 target = other.GetCenter();
        // An enemy scattered into remnants has nobody at its centre: a march there reaches no one, and
        // once there the army would stand between the remnants for good. Go for the nearest instead.
        if (!other.HasLivingDivisionWithin(ctx, target, ATTACK_RADIUS))
            target = other.NearestLivingDivision(ctx, army.GetCenter());
        if (army.NeedsToTurn(target, FACING_COS)) {
            army.Reform(ctx, army.GetFacingSegment(target, army.GetFrontWidth(ctx)));
        } else {
            army.MoveTo(ctx, target);
        }
    }
    m_last_plan_tick = ctx.tick;
}

void ArmyAI::OrderLocalAttacks(SimContext& ctx, const Army& army)
{
    for (const ecs::entity d : army.GetDivisions()) {
        const Division& division = ctx.reg.get<Division>(d);
        if (division.IsDead()) continue;
        if (!IsFree(division.GetAI().GetStatus())) continue;
        if (!TakeAttackTry(d, ctx.tick)) continue;

        const glm::vec2 centre = division.GetCenterOfMass();
        ecs::entity best = ecs::null;
        float best_distance_sq = 0.0f;
        ctx.divisions_tree.QueryRadius(centre, ATTACK_RADIUS, [&](const KdTree::node& n) {
            const ecs::entity other = static_cast<ecs::entity>(n.id);
            if (other == d) return;
            const float dx = n.x - centre.x;
            const float dy = n.y - centre.y;
            const float distance_sq = dx * dx + dy * dy;
            if (!(distance_sq < ATTACK_RADIUS * ATTACK_RADIUS)) return;
            const Division* enemy = ctx.reg.try_get<Division>(other);
            if (enemy == nullptr || enemy->IsDead() || enemy->GetTeam() == division.GetTeam()) return;
            if (best == ecs::null || distance_sq < best_distance_sq) {
                best = other;
                best_distance_sq = distance_sq;
            }
        });
        if (best != ecs::null) ctx.cmds.Push(SimCommandDivisionAttack{d, best});
    }
}
