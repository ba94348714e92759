#pragma once
// The state machine of a division that fights at range. An attack order turns the front toward the
// target (FACING_TARGET); once formed, the division either shoots from where it stands (the target
// within range: ENGAGING, then SHOOTING once formed again) or first closes until its middle soldier
// stands at 70% of its range (a go-to carrying the target, waited for in COMBAT_WAIT).
// Whenever the target leaves the range, or every soldier stands idle once they have had time to
// look for a target, it re-issues its own attack order and waits for it in COMBAT_WAIT.
//
// The target is in range when it is within range of the front's midpoint and at least half the
// living soldiers reach one of its soldiers, whatever the centre of mass: a column deeper than about
// 0.6 of the range would otherwise never count its front ranks, standing well within range, as close
// enough, and would turn and approach the same spot for ever. The front's range is measured to the
// target's nearest living soldier (AimPoint), and the approach closes on that soldier, for the same
// reason on the target's side. A division of a computer-led army closes to about a third of its
// range first (ClosesIn). A line too wide for half its soldiers ever to reach one compact target
// needs fewer (ShootersNeeded).
//
// Like the infantry machine it acts only by pushing division orders and learns of executed orders
// through OnCommand. Ratios are count / alive in single precision (1 when nobody is alive), compared
// with float constants.
#include <cstddef>

#include "ECS/Entity.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionStatus.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

class Division;
struct SimContext;
namespace ecs {
class registry;
}

class DivisionArcherAI {
public:
    enum class State : u8 {
        IDLE = 0,
        MOVING = 1,
        FACING_TARGET = 2,
        COMBAT_WAIT = 3,
        ENGAGING = 4,
        SHOOTING = 5,
    };

    enum class Event : u8 {
        NOP = 0,
        IDLED = 1,
        ARRIVED = 2,
        OUT_OF_RANGE = 3,
        DEAD_TARGET = 4,
        GOTO_CMD = 5,
        REFORM_CMD = 6,
        ATTACK_CMD = 7,
        ENGAGE_CMD = 8,
    };

    // Share of the living soldiers standing formed (or idle) for a move to count as done.
    static constexpr float FORMED_RATIO = 0.8f;
    // Every living soldier idle: the volley has stopped.
    static constexpr float ALL_IDLE_RATIO = 1.0f;
    // How far short of the target's centre an approach stops, as a share of the range.
    static constexpr float APPROACH_SHARE = 0.7f;
    // A division of a computer-led army closes until the last of its soldiers needed in reach stands
    // within CLOSE_IN_SHARE of the range before it shoots, and its approach stops at
    // CLOSE_APPROACH_SHARE. The aim error grows with the distance: from 20 to 30 units (a bow reaches
    // 32) a shot hit a soldier of a standing line about once in sixteen, and the computer's archers, their
    // infantry spent, were still shooting at the last 50 to 130 soldiers of an enemy who stood his
    // ground 60,000 ticks into the battle. The player's divisions keep to the range: where they stand
    // is the player's to say.
    static constexpr float CLOSE_IN_SHARE = 0.35f;
    static constexpr float CLOSE_APPROACH_SHARE = 0.25f;
    // Slots this near the front's midpoint, as a share of the range, bound the soldiers needed in
    // reach: a target at about half the range straight ahead has them all within 70% of it, so an
    // approach that brings the last of them to 70% ends with every one in reach.
    static constexpr float NEAR_FRONT_SHARE = 0.5f;
    // Ticks in SHOOTING before every soldier standing idle counts as the volley having stopped. Idle
    // archers look for a target only once every 60 ticks, and the counters read here can be a whole
    // round of the division system (under 32 ticks) old: earlier, idle soldiers have simply not
    // looked yet, and the attack order re-issued then would cut short the shots they are starting.
    static constexpr u64 VOLLEY_GRACE_TICKS = 120;

    // IDLE, no pending order, no target; `range` is that of the soldiers' ranged weapon.
    explicit DivisionArcherAI(float range);

    // IDLE → IDLE, MOVING → MOVING, FACING_TARGET, COMBAT_WAIT and ENGAGING → ENGAGING,
    // SHOOTING → IN_COMBAT; an unknown state → IDLE.
    DivisionStatus GetStatus() const;

    // Reform → REFORM_CMD; go-to → GOTO_CMD, or ENGAGE_CMD with its target taken when it carries one;
    // attack → ATTACK_CMD with its target taken. A newer order overwrites one no step has taken. An
    // agent order logs "MOD WARN: %s: %d: Unhandled command\n".
    void OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd);

    // One transition on NextEvent. A pair the table does not handle logs
    // "SERVER WARN: %s:%i: Unhandled case: {%s, %s}\n" and keeps the state.
    void Step(SimContext& ctx, ecs::entity self);

    // Where the division aims: the target's living soldier nearest to the own front's midpoint. Not
    // the target's centre of mass: a division scattered into remnants has nobody there, and archers
    // standing within range of that empty spot but out of reach of every soldier would never shoot.
    static glm::vec2 AimPoint(const ecs::registry& reg, const Division& own, const Division& target);
    // How many of `shooters` living soldiers must reach the target for it to count as in range: half
    // of them, unless fewer than half of the formation's slots lie within range of its front's
    // midpoint. Then half of it could never reach one compact target (a lone survivor), wherever
    // that stood: such a line, wider than four times its range, re-issued its attack every few dozen
    // ticks without a volley, for ever. It needs as many as it has slots within NEAR_FRONT_SHARE of
    // the range of that midpoint, and at least one.
    static std::size_t ShootersNeeded(const Division& own, std::size_t shooters, float range);
    // How far from `aim` the last of the nearest ShootersNeeded living soldiers stands (the middle one
    // when half are needed). 0 when nobody is alive.
    static float NeededSoldierDistance(const ecs::registry& reg, const Division& own, glm::vec2 aim, float range);
    // Whether ShootersNeeded of the own living soldiers have a living soldier of `target` within
    // `range` (true when nobody is alive). Each soldier counts with any enemy he reaches, not only
    // the aim point: the ends of a wide line shoot at the enemies on their own side.
    static bool EnoughWithinReach(const ecs::registry& reg, const Division& own, const Division& target, float range);
    // Whether the aim point lies within range of the own front's midpoint, and enough of the living
    // soldiers (ShootersNeeded: half, as a rule) reach the target. The front alone is not enough: the
    // soldiers of a deep column behind its first ranks, or the survivors left at its back, stood idle
    // out of reach for thousands of ticks while the few in front kept the division shooting.
    bool InRange(const ecs::registry& reg, const Division& own, const Division& target) const;
    // Whether the division belongs to a computer-led army (one under an ArmyAI).
    static bool ClosesIn(SimContext& ctx, const Division& own);

    // What the counters of the own division (and, where the state needs it, the target) say now.
    Event ComputeEvent(SimContext& ctx, ecs::entity self) const;
    // The pending order's event when there is one, else ComputeEvent.
    Event NextEvent(SimContext& ctx, ecs::entity self) const;

    // "Division Archer AI", "State      : %s", "Pending CMD: %s", "Last event : %s", "Null target: %s".
    void DrawImGui() const;

    // "State::IDLE" …, "Unknown State" for any other value.
    static const char* StateName(State state);
    // "Event::NOP" …, "Unknown Event" for any other value.
    static const char* EventName(Event event);

    State m_state = State::IDLE;
    Event m_pending_cmd = Event::NOP; // left by the last executed order, not yet taken by a step
    Event m_last_event = Event::NOP;  // the last event other than NOP that a step took
    ecs::entity m_target = ecs::null; // the division being shot at; null when none
    float m_range = 0.0f;             // the soldiers' weapon range
    u64 m_shooting_since = 0;         // the tick SHOOTING was last entered
};
