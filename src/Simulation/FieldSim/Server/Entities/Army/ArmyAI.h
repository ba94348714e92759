#pragma once
// The computer's command of an army. While some division stands free (idle or moving) it plans at
// most once per PLAN_INTERVAL + 1 ticks: it turns the front towards the nearest enemy army, or,
// already facing it, marches the army onto it (onto its centre, or onto its division nearest to this
// army when no division stands within ATTACK_RADIUS of that centre); the free divisions follow,
// those busy with an enemy keep fighting. A busy division never holds the plan back, so one long
// fight or volley cannot leave the rest of the army standing idle beside the enemy. In every other
// tick it sends each free division against the nearest enemy division whose centre lies within
// ATTACK_RADIUS of its own or, when there is none and the division stands idle, against the division
// of the enemy soldier nearest to any of its soldiers within ATTACK_RADIUS, trying each division at
// most once per ATTACK_INTERVAL ticks; and a division busy with a target that has stood beside the
// enemy without a blow for STALL_TICKS against the division of the nearest enemy soldier. It acts only
// through orders on the command queue.
#include <unordered_map>

#include "ECS/Entity.h"
#include "Engine/Types.h"

class Army;
class Division;
struct SimContext;

class ArmyAI {
public:
    static constexpr u64 PLAN_INTERVAL = 1000;   // a plan is due once more than this has passed
    static constexpr u64 ATTACK_INTERVAL = 200;  // ticks between two attack tries of one division
    static constexpr float ATTACK_RADIUS = 20.0f;
    // A division turning to, charging or closing in on its target that has had an enemy soldier
    // within STALL_NEAR of its soldiers and none of them fighting, at every look for STALL_TICKS (looks
    // STALL_LOOK_INTERVAL apart, while it stays busy), is sent against the division of the nearest
    // such soldier.
    static constexpr float STALL_NEAR = 10.0f;
    static constexpr u64 STALL_TICKS = 300;
    static constexpr u64 STALL_LOOK_INTERVAL = 100;
    // Cosine between the front's normal and the line from the enemy below which the army turns.
    static constexpr float FACING_COS = 0.8f;

    // Called once per tick for every army with an AI, after every army's Army::Update of the tick.
    void Update(SimContext& ctx, ecs::entity army_entity, Army& army);

    // The planning clock: never planned (a plan at tick 0 counts as never), or more than PLAN_INTERVAL
    // ticks since the last plan.
    bool IsPlanDue(u64 tick) const;
    // The attack clock of one division: false while less than ATTACK_INTERVAL ticks have passed since
    // its last try; otherwise records `tick` as its last try (whether or not a target is then found).
    bool TakeAttackTry(ecs::entity division, u64 tick);

    u64 GetLastPlanTick() const { return m_last_plan_tick; }
    const std::unordered_map<ecs::entity, u64>& GetLastAttackOrders() const { return m_last_attack_order; }

private:
    void Plan(SimContext& ctx, ecs::entity army_entity, Army& army);
    void OrderLocalAttacks(SimContext& ctx, const Army& army);
    // Busy with a target yet not fighting beside the enemy: see STALL_TICKS. Its machine waits for its
    // soldiers to form or stand idle before it charges, and soldiers held off their places beside the
    // enemy do neither, so it stood turned or charging for a thousand ticks and more, out of the army's
    // hands, while the enemy stood two strides away.
    void RetargetIfStalled(SimContext& ctx, ecs::entity d, const Division& division);
    // The living enemy division whose centre of mass lies nearest to the division's, strictly within
    // ATTACK_RADIUS (the first reported on a tie); null when none.
    static ecs::entity NearestEnemyDivision(SimContext& ctx, ecs::entity self, const Division& division);
    // The division of the living enemy soldier nearest to one of the division's living soldiers,
    // strictly within `radius`; null when none. A division's centre says little about where its
    // soldiers stand: a column 20 deep, or two divisions meeting flank to flank, has enemies within
    // reach of its soldiers while every enemy centre lies beyond ATTACK_RADIUS, and it stood idle
    // there until the next plan, a thousand ticks on.
    static ecs::entity DivisionOfNearestEnemySoldier(SimContext& ctx, const Division& division, float radius);

    struct StallLook {
        u64 since; // first of the unbroken looks that found it stalled
        u64 at;    // the last look
    };
    std::unordered_map<ecs::entity, u64> m_last_attack_order; // division -> tick of its last attack try
    std::unordered_map<ecs::entity, StallLook> m_stall_looks; // busy divisions found stalled
    u64 m_last_plan_tick = 0;                                 // 0 = never planned
};
