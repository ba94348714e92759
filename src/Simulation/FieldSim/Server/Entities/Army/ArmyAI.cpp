/*
 * Runs one army's computer command each tick: Update either makes a plan (finds the nearest enemy
 * army, then turns the front through Army::Reform or marches through Army::MoveTo) or gives local
 * attack orders. The local pass first collects the soldier-level looks due this tick and answers
 * them on the workers against freshly rebuilt soldier boxes. It then walks the divisions in army
 * order, keeping the stall watch in m_stall_looks and the attack clock in m_last_attack_order. The
 * only things it changes are those two maps, m_last_plan_tick and the command queue, so every
 * query of a tick reads the same world.
 */
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>
#include <vector>

#include "Engine/Parallel.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"
#include "Simulation/FieldSim/Server/SoldierBoxes.h"

bool ArmyAI::IsPlanDue(u64 tick) const
{
    // Example: last plan at tick 500 with PLAN_INTERVAL 1000 makes the next plan due from tick
    // 1501, because exactly 1000 ticks is not enough.
    return m_last_plan_tick == 0 || tick - m_last_plan_tick > PLAN_INTERVAL;
}

bool ArmyAI::IsIdlePlanDue(SimContext& ctx, const Army& army) const
{
    // The clock test comes first, so the soldier-level walks in StandsIdleOutOfReach run only once
    // the interval has passed.
    return ctx.tick - m_last_plan_tick > IDLE_PLAN_INTERVAL && StandsIdleOutOfReach(ctx, army);
}

bool ArmyAI::StandsIdleOutOfReach(SimContext& ctx, const Army& army)
{
    for (const ecs::entity d : army.GetDivisions()) {
        const Division& division = ctx.reg.get<Division>(d);
        // Dead divisions are skipped, so an army with no living division counts as idle here, and
        // as out of reach in StandsOutOfReach.
        if (!division.IsDead() && division.GetAI().GetStatus() != DivisionStatus::IDLE) return false;
    }
    return StandsOutOfReach(ctx, army);
}

bool ArmyAI::StandsOutOfReach(SimContext& ctx, const Army& army)
{
    for (const ecs::entity d : army.GetDivisions()) {
        const Division& division = ctx.reg.get<Division>(d);
        // Each living division costs a full soldier-level search, and the loop stops at the first
        // division that has an enemy within IDLE_REACH.
        if (!division.IsDead() && DivisionOfNearestEnemySoldier(ctx, division, IDLE_REACH) != ecs::null) return false;
    }
    return true;
}

bool ArmyAI::IsAttackTryDue(ecs::entity division, u64 tick) const
{
    const auto it = m_last_attack_order.find(division);
    // A division never tried is due at once. Example: last try at tick 300 makes the next one due
    // from tick 500; here exactly ATTACK_INTERVAL is enough.
    return it == m_last_attack_order.end() || tick - it->second >= ATTACK_INTERVAL;
}

bool ArmyAI::TakeAttackTry(ecs::entity division, u64 tick)
{
    if (!IsAttackTryDue(division, tick)) return false;
    // The try is stamped before any target search, so a try that finds nobody still waits the full
    // interval.
    m_last_attack_order[division] = tick;
    return true;
}

bool ArmyAI::IsStallLookDue(ecs::entity d, u64 tick) const
{
    const auto look = m_stall_looks.find(d);
    // A division with no entry, because it has no unbroken run, is due at once. With at = 400, the
    // next look is due at 500.
    return look == m_stall_looks.end() || tick - look->second.at >= STALL_LOOK_INTERVAL;
}

void ArmyAI::Update(SimContext& ctx, ecs::entity army_entity, Army& army)
{
    // A dead army gives no orders of any kind, not even local attacks.
    if (army.IsDead()) return;
    // With no free division both plan clocks are ignored, so a fully busy army only sends local
    // attacks.
    if (army.HasFreeDivision(ctx)) {
        if (IsPlanDue(ctx.tick)) {
            // While m_last_plan_tick is 0 the && stops before StandsOutOfReach, so the first plan
            // only turns the army.
            Plan(ctx, army_entity, army, m_last_plan_tick != 0 && StandsOutOfReach(ctx, army));
            return;
        }
        // A plan that runs takes the place of this tick's local attacks.
        if (IsIdlePlanDue(ctx, army)) {
            Plan(ctx, army_entity, army, true);
            return;
        }
    }
    OrderLocalAttacks(ctx, army);
}

void ArmyAI::Plan(SimContext& ctx, ecs::entity army_entity, Army& army, bool turn_and_march)
{
    // With no enemy army the army stays put, but the tick is still stamped, so the next plan waits
    // a full interval.
    const ecs::entity enemy = army.FindClosestEnemyArmy(ctx, army_entity);
    if (enemy != ecs::null) {
        const Army& other = ctx.reg.get<Army>(enemy);
        glm::vec2 target = other.GetCenter();
        // An enemy scattered into remnants has nobody at its centre: a march there reaches no one, and
        // once there the army would stand between the remnants for good. Go for the nearest instead.
        if (!other.HasLivingDivisionWithin(ctx, target, ATTACK_RADIUS))
            target = other.NearestLivingDivision(ctx, army.GetCenter());
        // With turn_and_march the facing front is moved so its midpoint lies on the target. A
        // single re-form order then both turns the army and sends it there.
        if (army.NeedsToTurn(target, FACING_COS)) {
            const Segment facing = army.GetFacingSegment(target, army.GetFrontWidth(ctx));
            army.Reform(ctx, turn_and_march ? facing.Translated(target - facing.Midpoint()) : facing);
        } else {
            // The current front keeps its width and facing and is only moved.
            army.MoveTo(ctx, target);
        }
    }
    m_last_plan_tick = ctx.tick;
}

namespace {

bool IsWatched(const Division& division)
{
    const DivisionStatus status = division.GetAI().GetStatus();
    // Idle and every other status are not watched; a stall run survives only while the status
    // stays ENGAGING or MOVING.
    return !division.IsDead() && (status == DivisionStatus::ENGAGING || status == DivisionStatus::MOVING);
}

} // namespace

std::vector<ArmyAI::SoldierLook> ArmyAI::LooksDue(SimContext& ctx, const Army& army) const
{
    std::vector<SoldierLook> looks;
    for (const ecs::entity d : army.GetDivisions()) {
        const Division& division = ctx.reg.get<Division>(d);
        if (division.IsDead()) continue;
        if (IsWatched(division)) {
            // A watched division with any soldier already fighting gets no look. RetargetIfStalled
            // then ends its run because the combat count is above 0.
            if (IsStallLookDue(d, ctx.tick) && division.GetInCombatCount() == 0) looks.push_back({d, STALL_NEAR});
        } else if (division.GetAI().GetStatus() == DivisionStatus::IDLE && IsAttackTryDue(d, ctx.tick) &&
                   NearestEnemyDivision(ctx, d, division, ATTACK_RADIUS) == ecs::null) {
            // This is the same condition under which OrderLocalAttacks falls back to IDLE_REACH,
            // so that fallback finds its answer already computed.
            looks.push_back({d, IDLE_REACH});
        }
    }
    return looks;
}

void ArmyAI::AnswerLooks(SimContext& ctx, std::vector<SoldierLook>& looks)
{
    if (looks.empty()) return;
    // The boxes are rebuilt once per army tick, before the workers start, and the workers only
    // read them.
    ctx.soldier_boxes.Update(ctx.reg, ctx.agents_tree); // built here, only read by the looks
    // Each index range writes only the found fields of its own looks and reads the registry
    // through a const view.
    parallel::ParallelFor(looks.size(), [&ctx, &looks](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            SoldierLook& look = looks[i];
            look.found = DivisionOfNearestEnemySoldier(ctx, std::as_const(ctx.reg).get<Division>(look.division), look.radius);
        }
    });
}

ecs::entity ArmyAI::LookedUp(SimContext& ctx, const std::vector<SoldierLook>& looks, ecs::entity d,
                             const Division& division, float radius)
{
    // Radii are compared exactly, which works because LooksDue stores the same constants the
    // callers pass. A miss is searched now, on the calling thread.
    for (const SoldierLook& look : looks)
        if (look.division == d && look.radius == radius) return look.found;
    return DivisionOfNearestEnemySoldier(ctx, division, radius);
}

void ArmyAI::OrderLocalAttacks(SimContext& ctx, const Army& army)
{
    // Decided once, before any order of the tick.
    const bool ranged_only = OnlyRangedLeft(ctx, army);
    std::vector<SoldierLook> looks = LooksDue(ctx, army);
    AnswerLooks(ctx, looks);
    for (const ecs::entity d : army.GetDivisions()) {
        const Division& division = ctx.reg.get<Division>(d);
        const DivisionStatus status = division.GetAI().GetStatus();
        const bool watched = IsWatched(division);
        // The watch runs over unbroken looks on the march or busy only: one kept while the division
        // fought or stood idle sent it elsewhere the moment it next turned to a target.
        if (!watched) m_stall_looks.erase(d);
        // The erase comes before the dead check, so dead divisions lose their stall entries too.
        if (division.IsDead()) continue;
        // A division sent by the stall watch skips its attack try this tick and leaves its attack
        // clock untouched.
        if (watched && RetargetIfStalled(ctx, d, division, looks)) continue;
        if (!IsFree(status)) continue;
        if (!TakeAttackTry(d, ctx.tick)) continue;

        // Example: an army left with archers only (range 32) on the march searches enemy centres
        // within 32; any other division uses 20.
        const float reach = ranged_only && status == DivisionStatus::MOVING ? std::max(ATTACK_RADIUS, RangeOf(division))
                                                                            : ATTACK_RADIUS;
        ecs::entity target = NearestEnemyDivision(ctx, d, division, reach);
        // A division on the march looks only at enemy centres (and at a stall beside the enemy): turned
        // on every enemy soldier near its way, the army's divisions spent themselves on the remnants in
        // their path, and in the "1v1" on a field of 400 the archers of both sides were left shooting
        // at each other from afar: 4 of 9 battles undecided after 20,000 ticks, against none of 12 (at
        // most 15,770) without.
        if (target == ecs::null && status == DivisionStatus::IDLE) target = LookedUp(ctx, looks, d, division, IDLE_REACH);
        if (target == ecs::null && ranged_only && status == DivisionStatus::MOVING)
            target = DivisionOfNearestEnemySoldier(ctx, division, RangeOf(division));
        // The order is only queued; later divisions of this tick still see the world unchanged.
        if (target != ecs::null) ctx.cmds.Push(SimCommandDivisionAttack{d, target});
    }
}

bool ArmyAI::RetargetIfStalled(SimContext& ctx, ecs::entity d, const Division& division,
                               const std::vector<SoldierLook>& looks)
{
    // Example: the first look, at tick 1000, finds an enemy and sets since = at = 1000. Looks
    // follow at 1100, 1200 and 1300, and at 1300 the 300 ticks are reached and the order goes out.
    if (!IsStallLookDue(d, ctx.tick)) return false;
    auto look = m_stall_looks.find(d);
    const ecs::entity enemy =
        division.GetInCombatCount() > 0 ? ecs::null : LookedUp(ctx, looks, d, division, STALL_NEAR);
    // A look that finds nobody, or finds some soldier fighting, ends the run, and counting starts
    // again from the next look.
    if (enemy == ecs::null) {
        m_stall_looks.erase(d);
        return false;
    }
    if (look == m_stall_looks.end()) look = m_stall_looks.emplace(d, StallLook{ctx.tick, ctx.tick}).first;
    look->second.at = ctx.tick;
    if (ctx.tick - look->second.since < STALL_TICKS) return false;
    ctx.cmds.Push(SimCommandDivisionAttack{d, enemy});
    // The run is cleared, so a division that is still stalled needs a fresh STALL_TICKS before it
    // is sent again.
    m_stall_looks.erase(d);
    return true;
}

bool ArmyAI::OnlyRangedLeft(SimContext& ctx, const Army& army)
{
    for (const ecs::entity d : army.GetDivisions()) {
        const Division& division = ctx.reg.get<Division>(d);
        // Only archer AIs have a range, so any other living division makes this false. An army
        // with no living division gives true.
        if (!division.IsDead() && RangeOf(division) == 0.0f) return false;
    }
    return true;
}

float ArmyAI::RangeOf(const Division& division)
{
    const auto* ranged = std::get_if<DivisionArcherAI>(&division.GetAI().AsVariant());
    return ranged != nullptr ? ranged->m_range : 0.0f;
}

ecs::entity ArmyAI::NearestEnemyDivision(SimContext& ctx, ecs::entity self, const Division& division, float radius)
{
    const glm::vec2 centre = division.GetCenterOfMass();
    ecs::entity best = ecs::null;
    float best_distance_sq = 0.0f;
    // Centres are checked again for strict distance, and try_get skips tree nodes whose entity no
    // longer holds a Division.
    ctx.divisions_tree.QueryRadius(centre, radius, [&](const KdTree::node& n) {
        const ecs::entity other = static_cast<ecs::entity>(n.id);
        if (other == self) return;
        const float dx = n.x - centre.x;
        const float dy = n.y - centre.y;
        const float distance_sq = dx * dx + dy * dy;
        if (!(distance_sq < radius * radius)) return;
        const Division* enemy = ctx.reg.try_get<Division>(other);
        if (enemy == nullptr || enemy->IsDead() || enemy->GetTeam() == division.GetTeam()) return;
        if (best == ecs::null || distance_sq < best_distance_sq) {
            best = other;
            best_distance_sq = distance_sq;
        }
    });
    return best;
}

ecs::entity ArmyAI::DivisionOfNearestEnemySoldier(SimContext& ctx, const Division& division, float radius)
{
    const std::vector<ecs::entity>& agents = division.GetAgents();
    const auto living = [&](i32 i) -> const component::position* {
        const ecs::entity agent = agents[static_cast<std::size_t>(i)];
        // Only the first GetAliveCount agents are scanned, and this check drops any of them whose
        // Health already reads dead.
        if (ctx.reg.get<component::Health>(agent).IsDead()) return nullptr; // the counters lag a few ticks
        return &ctx.reg.get<component::position>(agent);
    };
    // Most looks find nobody: the boxes of the enemies near the division's own box, and for each soldier
    // the nearest of them, spare the walks that could find no one.
    SoldierBoxes::Box own;
    for (i32 i = 0; i < division.GetAliveCount(); ++i)
        if (const component::position* p = living(i)) own.Add({p->x, p->y});
    std::vector<SoldierBoxes::Box> enemies;
    // Only enemy boxes within radius of the division's own box are kept. When none are left, the
    // per-soldier queries are skipped entirely.
    ctx.soldier_boxes.EnemiesNear(ctx.reg, ctx.agents_tree, division.GetTeam(), own, radius, enemies);
    if (enemies.empty()) return ecs::null;

    // Each soldier asks the agents tree only within the nearest distance found so far, so once an
    // enemy stands close the remaining queries are small.
    float reach = radius;
    ecs::entity best = ecs::null;
    for (i32 i = 0; i < division.GetAliveCount(); ++i) {
        const component::position* p = living(i);
        if (p == nullptr) continue;
        const glm::vec2 at(p->x, p->y);
        // A soldier whose clearance to every kept enemy box is at least the current reach cannot
        // find anyone closer.
        if (SoldierBoxes::Clearance(enemies, at) >= reach) continue;
        ctx.agents_tree.QueryRadius(at, reach, [&](const KdTree::node& n) {
            const ecs::entity other = static_cast<ecs::entity>(n.id);
            const auto& team = ctx.reg.get<component::Team>(other);
            // Agents with no division are ignored, so any result is a division entity.
            if (team.team == division.GetTeam() || ecs::is_null(team.division)) return;
            if (ctx.reg.get<component::Health>(other).IsDead()) return;
            const float distance = std::sqrt((n.x - at.x) * (n.x - at.x) + (n.y - at.y) * (n.y - at.y));
            // Example: with radius 30, a first enemy at 12 shrinks every later query to 12. A
            // second enemy also at 12 does not replace it, because the test is strict.
            if (distance < reach) {
                reach = distance;
                best = team.division;
            }
        });
    }
    return best;
}
