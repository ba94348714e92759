#pragma once
// The computer's command of an army. While some division stands free (idle or moving) it plans at
// most once per PLAN_INTERVAL + 1 ticks, or once per IDLE_PLAN_INTERVAL + 1 while the whole army
// stands idle out of reach of the enemy: it turns the front towards the nearest enemy army, or,
// already facing it, marches the army onto it (onto its centre, or onto its division nearest to this
// army when no division stands within ATTACK_RADIUS of that centre); out of reach of the enemy, it
// turns and marches at once (but in the first plan of all). The free divisions follow, those busy
// with an enemy keep fighting. A busy division never holds the plan back, so one long fight or volley
// cannot leave the rest of the army standing idle beside the enemy. In every other tick it sends each
// free division against the nearest enemy division whose centre lies within ATTACK_RADIUS of its own
// (within its weapon's range, when longer, for a ranged division on the march in an army left with
// ranged divisions only, which failing that goes for the division of the nearest enemy soldier
// within that range of its soldiers) or, when there is none and the division stands idle, against
// the division of the enemy soldier nearest to any of its soldiers within IDLE_REACH, trying each
// division at most once per ATTACK_INTERVAL ticks; and a division on the march, or busy with a
// target, that has stood beside the enemy without a blow for STALL_TICKS against the division of the
// nearest enemy soldier. It acts only through orders on the command queue.
#include <unordered_map>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Types.h"

class Army;
class Division;
struct SimContext;

class ArmyAI {
public:
    static constexpr u64 PLAN_INTERVAL = 1000;   // a plan is due once more than this has passed
    // An army whose every living division stands idle, none with an enemy soldier within IDLE_REACH of
    // its soldiers, has nothing to wait for: its next plan is due once more than this has passed. Its
    // archers, the last of the army, stood idle for up to a thousand ticks with the enemy 77 units off
    // after shooting down all within reach, and with the march after it nobody fought for over 3,000.
    static constexpr u64 IDLE_PLAN_INTERVAL = 200;
    static constexpr u64 ATTACK_INTERVAL = 200;  // ticks between two attack tries of one division
    static constexpr float ATTACK_RADIUS = 20.0f;
    // An idle division with no enemy centre within ATTACK_RADIUS looks this far from its soldiers for
    // an enemy soldier. Slingers (range 24) stood idle 22 to 25 from the enemy for 1,500 ticks, out of
    // reach of their slings and of a look within ATTACK_RADIUS, until the army's next plan.
    static constexpr float IDLE_REACH = 30.0f;
    // A division on the march, or turning to, charging or closing in on its target, that has had an
    // enemy soldier within STALL_NEAR of its soldiers and none of them fighting, at every look for
    // STALL_TICKS (looks STALL_LOOK_INTERVAL apart, while it stays on the march or busy), is sent
    // against the division of the nearest such soldier.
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
    // Whether more than IDLE_PLAN_INTERVAL ticks have passed since the last plan and the army stands
    // idle out of reach (StandsIdleOutOfReach).
    bool IsIdlePlanDue(SimContext& ctx, const Army& army) const;
    // Every living division idle, and the army out of reach (StandsOutOfReach).
    static bool StandsIdleOutOfReach(SimContext& ctx, const Army& army);
    // No living division with an enemy soldier within IDLE_REACH of its soldiers. A plan made then
    // turns and marches at once, also when it came due on the PLAN_INTERVAL with some division still
    // busy or on the march (not the first plan, which faces the army towards the enemy as deployed):
    // in the "1v1" on the full map, the player passive, the computer's last slingers had shot down
    // the enemy before them and his last division stood 76 units off while its archers still stood
    // in their volley's end; the plan turned the army in place, and only the idle plan set it off
    // 330 ticks later, in a lull of 2,050 ticks with nobody fighting.
    static bool StandsOutOfReach(SimContext& ctx, const Army& army);
    // The attack clock of one division: false while less than ATTACK_INTERVAL ticks have passed since
    // its last try; otherwise records `tick` as its last try (whether or not a target is then found).
    bool TakeAttackTry(ecs::entity division, u64 tick);
    // Whether TakeAttackTry would take a try now, recording nothing.
    bool IsAttackTryDue(ecs::entity division, u64 tick) const;

    u64 GetLastPlanTick() const { return m_last_plan_tick; }
    const std::unordered_map<ecs::entity, u64>& GetLastAttackOrders() const { return m_last_attack_order; }

private:
    // Turns the army towards the enemy or marches it onto him. With `turn_and_march`, an army that has
    // to turn re-forms facing him on a front already moved onto him: out of reach of the enemy, the
    // last divisions of an army turned, waited the IDLE_PLAN_INTERVAL and only then set off, some 240
    // ticks more of a lull of over 2,000 with nobody fighting.
    void Plan(SimContext& ctx, ecs::entity army_entity, Army& army, bool turn_and_march);
    void OrderLocalAttacks(SimContext& ctx, const Army& army);

    // A look for the division of the nearest enemy soldier within `radius` of a division's soldiers
    // (DivisionOfNearestEnemySoldier), asked before any order of the tick.
    struct SoldierLook {
        ecs::entity division;
        float radius;
        ecs::entity found = ecs::null;
    };
    // The looks OrderLocalAttacks will ask of the army's divisions this tick, at most one per division,
    // in the army's order: a due stall look, or an idle division's look once no enemy centre is near.
    std::vector<SoldierLook> LooksDue(SimContext& ctx, const Army& army) const;
    // Answers the looks on the workers. Orders of the tick are only queued, so the world they read stays
    // as it is until every army has given its orders: a look per watched division and tick, most of
    // them finding nobody, made the stage several times costlier than the rest of its work.
    static void AnswerLooks(SimContext& ctx, std::vector<SoldierLook>& looks);
    // The division of the nearest enemy soldier within `radius` of d's soldiers: the answer among
    // `looks` when it holds this look, else looked up now.
    static ecs::entity LookedUp(SimContext& ctx, const std::vector<SoldierLook>& looks, ecs::entity d,
                                const Division& division, float radius);
    // Whether a stall look at d is due: none made yet in its unbroken run, or STALL_LOOK_INTERVAL since.
    bool IsStallLookDue(ecs::entity d, u64 tick) const;
    // On the march or busy with a target, yet not fighting beside the enemy: see STALL_TICKS. Whether
    // it sent the division against the enemy. A division's machine waits for its soldiers to form or
    // stand idle before it charges, and soldiers held off their places beside the enemy do neither, so
    // it stood turned or charging for a thousand ticks and more, out of the army's hands, while the
    // enemy stood two strides away. And a march onto the enemy army's centre ends behind the enemy's
    // front: in the "1v1" on the full map, fresh columns walked into the back of the fighting and stood
    // there a few strides from the enemy, still marching towards a goal beyond him, for up to 700
    // ticks without a blow.
    bool RetargetIfStalled(SimContext& ctx, ecs::entity d, const Division& division,
                           const std::vector<SoldierLook>& looks);
    // Whether every living division of the army fights at range. Marched onto the enemy, such an army
    // was sent against him only once his centre lay within ATTACK_RADIUS: the computer's last archers
    // (range 32) and slingers walked up to a dozen units past the point from which they could shoot,
    // each time they went after the next of the enemy's last divisions. With that and the turn and
    // march at once, the longest lull with nobody fighting in the "1v1" on the full map, the player
    // passive, fell from 2,080 and 2,270 ticks to at most 350. Enemy centres alone still held them on
    // the march for some 320 ticks with an enemy soldier within reach of their bows, the centre of his
    // division a few ranks deeper: the last walk of that lull of 2,040.
    static bool OnlyRangedLeft(SimContext& ctx, const Army& army);
    // The weapon range of a ranged division; 0 for any other.
    static float RangeOf(const Division& division);
    // The living enemy division whose centre of mass lies nearest to the division's, strictly within
    // `radius` (the first reported on a tie); null when none.
    static ecs::entity NearestEnemyDivision(SimContext& ctx, ecs::entity self, const Division& division, float radius);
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
    std::unordered_map<ecs::entity, StallLook> m_stall_looks; // marching or busy divisions found stalled
    u64 m_last_plan_tick = 0;                                 // 0 = never planned
};
