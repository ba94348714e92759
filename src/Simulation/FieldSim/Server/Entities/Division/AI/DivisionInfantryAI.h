#pragma once
// The state machine of a division that fights hand to hand. It re-forms after losses, and carries out
// an attack in three moves: the attack order turns the front toward the target (FACING_TARGET); once
// the soldiers stand formed, it orders a charge onto the target's centre, or onto its nearest soldier
// when nobody stands at that centre or the division already does (ENGAGING); once they have arrived it
// counts as fighting (COMBAT) until fewer than a tenth of them still are.
//
// Facing or charging, the division waits for its soldiers to stand formed or idle. Some of them may
// never get there: pressed against friends or foes short of their slots, while the rest stand out of
// reach of an enemy two strides away. A division that has stood still beside its target for
// STALL_TICKS without a blow has stalled (E_TIMEOUT): facing, it charges; charging, it charges the
// target's nearest soldier. Such divisions stood 1,000 to 1,900 ticks beside the enemy without fighting, out of the
// army's hands (it orders only idle or moving divisions).
//
// Event driven: executed orders leave a pending event (OnCommand); each Step takes that event, or else
// derives one from the division's counters (ComputeEvent), and makes one transition. The machine acts
// only by pushing division orders onto the command queue.
//
// Ratios are count / alive in single precision against float constants, so that 80 living soldiers of
// a formation of 100 are exactly at the re-form threshold.
#include <variant>

#include <glm/vec2.hpp>

#include "ECS/Entity.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionStatus.h"
#include "Simulation/FieldSim/Server/SimCommand.h"

class Division;
struct SimContext;
namespace ecs {
class registry;
}

class DivisionInfantryAI {
public:
    // States; each type's name is its display text.
    struct S_IDLE { static constexpr const char* name = "S_IDLE"; bool operator==(const S_IDLE&) const = default; };
    struct S_MOVING { static constexpr const char* name = "S_MOVING"; bool operator==(const S_MOVING&) const = default; };
    struct S_FACING_TARGET {
        static constexpr const char* name = "S_FACING_TARGET";
        bool operator==(const S_FACING_TARGET&) const = default;
    };
    struct S_ENGAGING { static constexpr const char* name = "S_ENGAGING"; bool operator==(const S_ENGAGING&) const = default; };
    struct S_COMBAT { static constexpr const char* name = "S_COMBAT"; bool operator==(const S_COMBAT&) const = default; };
    using State = std::variant<S_IDLE, S_MOVING, S_FACING_TARGET, S_ENGAGING, S_COMBAT>;

    // Events. E_ENGAGED exists for the table's sake: nothing produces it. E_TIMEOUT is a stall.
    struct E_NOP { static constexpr const char* name = "E_NOP"; bool operator==(const E_NOP&) const = default; };
    struct E_TIMEOUT { static constexpr const char* name = "E_TIMEOUT"; bool operator==(const E_TIMEOUT&) const = default; };
    struct E_REFORM { static constexpr const char* name = "E_REFORM"; bool operator==(const E_REFORM&) const = default; };
    struct E_ARRIVED { static constexpr const char* name = "E_ARRIVED"; bool operator==(const E_ARRIVED&) const = default; };
    struct E_ENGAGED { static constexpr const char* name = "E_ENGAGED"; bool operator==(const E_ENGAGED&) const = default; };
    struct E_DISENGAGED {
        static constexpr const char* name = "E_DISENGAGED";
        bool operator==(const E_DISENGAGED&) const = default;
    };
    struct E_DEAD_TARGET {
        static constexpr const char* name = "E_DEAD_TARGET";
        bool operator==(const E_DEAD_TARGET&) const = default;
    };
    struct E_GOTO_CMD { static constexpr const char* name = "E_GOTO_CMD"; bool operator==(const E_GOTO_CMD&) const = default; };
    struct E_REFORM_CMD {
        static constexpr const char* name = "E_REFORM_CMD";
        bool operator==(const E_REFORM_CMD&) const = default;
    };
    struct E_ATTACK_CMD {
        static constexpr const char* name = "E_ATTACK_CMD";
        bool operator==(const E_ATTACK_CMD&) const = default;
    };
    using Event = std::variant<E_NOP, E_TIMEOUT, E_REFORM, E_ARRIVED, E_ENGAGED, E_DISENGAGED, E_DEAD_TARGET, E_GOTO_CMD,
                               E_REFORM_CMD, E_ATTACK_CMD>;

    // A division re-forms when at most this share of its formation's soldiers is left (and most stand idle).
    static constexpr float REFORM_RATIO = 0.8f;
    // Share of the living soldiers that must stand formed (or idle) for a move to count as done, and
    // idle for a re-form to start.
    static constexpr float ARRIVED_RATIO = 0.8f;
    // Below this share of soldiers still fighting, a fight is over.
    static constexpr float DISENGAGED_RATIO = 0.1f;
    // A target with no living soldier this near its centre of mass is scattered: a charge goes for its
    // nearest soldier. Formed ranks always have one within a soldier's spacing of the centre.
    static constexpr float SCATTERED_DISTANCE = 5.0f;
    // A division whose centre of mass is this near its target's already stands amid it: a charge
    // goes for the target's nearest soldier, as at a scattered target.
    static constexpr float AMID_TARGET_DISTANCE = 5.0f;

    // A division facing or charging its target has stalled once it has stood this long without a blow,
    // its centre within STILL_DISTANCE of where it stood, a soldier of the target within STALL_NEAR
    // of one of its own. Long enough for a front to finish turning, and for the slowest soldiers
    // (0.8 units a second) to close a few units; short enough to keep a stall to a few hundred ticks.
    static constexpr u64 STALL_TICKS = 300;
    static constexpr float STILL_DISTANCE = 1.0f;
    static constexpr float STALL_NEAR = 10.0f;

    // S_IDLE → IDLE, S_MOVING → MOVING, S_FACING_TARGET and S_ENGAGING → ENGAGING, S_COMBAT → IN_COMBAT.
    DivisionStatus GetStatus() const;

    // An executed order of this division: leaves its event pending (a newer order overwrites it). An
    // attack also sets the target, and leaves E_TIMEOUT (a charge) instead when it reaches a division
    // turning to a target, none of its soldiers fighting, with the new target Beside it; a go-to
    // carrying a target is the machine's own charge coming back and drops whatever was pending. An
    // agent order logs "MOD WARN: %s: %d: Unhandled command\n".
    void OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd);

    // One transition on the pending or computed event; nothing happens on E_NOP. A table cell that the
    // events never reach logs "MOD WARN: %s: %d: Unhandled case {<state>, <event>}\n" and goes to S_IDLE.
    void Step(SimContext& ctx, ecs::entity self);

    // The pending event, else E_DEAD_TARGET when the target division has died, else what the counters of
    // `own` say in the current state (E_TIMEOUT for a stall, see STALL_TICKS).
    Event ComputeEvent(SimContext& ctx, ecs::entity self, const Division& own) const;

    // Whether `own`, facing or charging, has stalled beside its target as of `tick` (see STALL_TICKS).
    bool Stalled(const ecs::registry& reg, const Division& own, u64 tick) const;
    // Whether a living soldier of `target` stands within STALL_NEAR of a living soldier of `own`.
    static bool Beside(const ecs::registry& reg, const Division& own, const Division& target);
    // Whether the target is a living division standing Beside `own`.
    bool BesideLivingTarget(const ecs::registry& reg, const Division& own) const;

    // "Division AI", "State     : %s", "Last event: %s", "Dead target: %s" (TRUE when there is no target).
    void DrawImGui() const;

    static const char* StateName(const State& state);
    static const char* EventName(const Event& event);

    State m_state = S_IDLE{};
    Event m_pending_event = E_NOP{};      // left by the last executed order, not yet taken by a step
    ecs::entity m_target = ecs::null;     // the division being attacked; null when none
    Event m_last_event = E_NOP{};         // the last event that made a transition
    // Since when, and about where, the division has stood without a blow: each step restarts the
    // watch when a soldier fights or the centre has moved, and so does every transition but a new
    // target given while it faces or charges one (see Step).
    u64 m_still_since = 0;
    glm::vec2 m_still_at{0.0f, 0.0f};
};
