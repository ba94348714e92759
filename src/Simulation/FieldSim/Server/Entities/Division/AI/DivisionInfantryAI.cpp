#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionInfantryAI.h"

#include <imgui.h>

#include <type_traits>

#include <glm/geometric.hpp>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/NearestLivingSoldier.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace {

using AI = DivisionInfantryAI;

float Ratio(i32 count, i32 alive) { return static_cast<float>(count) / static_cast<float>(alive); }

// Every living soldier formed or idle enough to call a move done (a division with none left has
// arrived wherever it was going).
bool Arrived(const Division& own)
{
    const i32 alive = own.GetAliveCount();
    return alive == 0 || Ratio(own.GetInFormationCount(), alive) >= AI::ARRIVED_RATIO ||
           Ratio(own.GetIdleCount(), alive) >= AI::ARRIVED_RATIO;
}

// Where a charge at one enemy soldier goes. The charge lands the front's midpoint on its goal, and
// the first rank stands half a spacing behind the front: aimed at the soldier himself, two files of
// bears (1.8 apart) stood 1.27 from him, out of their claws' reach (1.2), and never fought. Aimed half
// a spacing beyond him, the first rank stands on his line, the nearest file within half a spacing.
glm::vec2 ChargeAtSoldier(const Division& own, glm::vec2 soldier)
{
    const Formation& formation = own.GetFormation();
    return soldier - formation.GetSegment().Normal() * (formation.GetSeparation() * 0.5f);
}

// One cell of the transition table: what happens to `ai` in state S on event E. Cells are picked by
// overload resolution on the two types; the catch-all template is every cell the events never reach.
struct Transitions {
    AI& ai;
    SimContext& ctx;
    ecs::entity self;
    const Division& own;

    // Orders: the same in every state.
    AI::State operator()(auto, AI::E_GOTO_CMD) const { return AI::S_MOVING{}; }
    AI::State operator()(auto, AI::E_REFORM_CMD) const { return AI::S_MOVING{}; }
    AI::State operator()(auto, AI::E_ATTACK_CMD) const { return AI::S_FACING_TARGET{}; }

    // The target died: a division still on its way to it walks on, any other stops.
    template <class S>
    AI::State operator()(S, AI::E_DEAD_TARGET) const
    {
        ai.m_target = ecs::null;
        if constexpr (std::is_same_v<S, AI::S_FACING_TARGET> || std::is_same_v<S, AI::S_ENGAGING>) {
            return AI::S_MOVING{};
        } else {
            return AI::S_IDLE{};
        }
    }

    // Losses: close the ranks on the current front.
    AI::State operator()(AI::S_IDLE, AI::E_REFORM) const
    {
        ctx.cmds.Push(SimCommandDivisionReform{self, own.GetFormation().GetSegment()});
        return AI::S_MOVING{};
    }

    AI::State operator()(AI::S_MOVING, AI::E_ARRIVED) const { return AI::S_IDLE{}; }

    // Formed up facing the target: charge so that the front's midpoint lands on the target's centre.
    // That charge reaches no one when a target scattered into remnants has nobody at its centre, or
    // when the division already stands there, amid the target's last soldiers but out of their reach
    // (its ranks then walk nowhere). Never in combat, the division would stand idle: a lone survivor
    // of the "1v1" stood so for 5,000 ticks, two goblins amid three enemy soldiers for 9,000. It
    // charges the target's living soldier nearest to it instead.
    // The order carries the target, so its return is not an event.
    AI::State operator()(AI::S_FACING_TARGET, AI::E_ARRIVED) const
    {
        const Division& target = ctx.reg.get<Division>(ai.m_target);
        const glm::vec2 centre = target.GetCenterOfMass();
        const bool scattered = glm::length(NearestLivingSoldier(ctx.reg, target, centre) - centre) > AI::SCATTERED_DISTANCE;
        const bool amid = glm::length(own.GetCenterOfMass() - centre) <= AI::AMID_TARGET_DISTANCE;
        const glm::vec2 goal =
            scattered || amid ? ChargeAtSoldier(own, NearestLivingSoldier(ctx.reg, target, own.GetCenterOfMass())) : centre;
        ctx.cmds.Push(SimCommandDivisionGoto{self, goal, ai.m_target});
        return AI::S_ENGAGING{};
    }

    // Stalled while turning to the target: the front has turned as far as its soldiers get; charge.
    AI::State operator()(AI::S_FACING_TARGET, AI::E_TIMEOUT) const
    {
        return (*this)(AI::S_FACING_TARGET{}, AI::E_ARRIVED{});
    }

    // Stalled in the charge: its goal reached nobody, or its ranks stuck short of it. Charge the
    // target's soldier nearest to the division, whose first rank then walks into him.
    AI::State operator()(AI::S_ENGAGING, AI::E_TIMEOUT) const
    {
        const Division& target = ctx.reg.get<Division>(ai.m_target);
        const glm::vec2 soldier = NearestLivingSoldier(ctx.reg, target, own.GetCenterOfMass());
        ctx.cmds.Push(SimCommandDivisionGoto{self, ChargeAtSoldier(own, soldier), ai.m_target});
        return AI::S_ENGAGING{};
    }

    AI::State operator()(AI::S_ENGAGING, AI::E_ARRIVED) const { return AI::S_COMBAT{}; }
    AI::State operator()(AI::S_COMBAT, AI::E_DISENGAGED) const { return AI::S_IDLE{}; }

    template <class S, class E>
    AI::State operator()(S, E) const
    {
        Log("MOD WARN: %s: %d: Unhandled case {%s, %s}\n", __FILE__, __LINE__, S::name, E::name);
        return AI::S_IDLE{};
    }
};

} // namespace

DivisionStatus DivisionInfantryAI::GetStatus() const
{
    switch (m_state.index()) {
    case 0: return DivisionStatus::IDLE;
    case 1: return DivisionStatus::MOVING;
    case 2:
    case 3: return DivisionStatus::ENGAGING;
    default: return DivisionStatus::IN_COMBAT;
    }
}

void DivisionInfantryAI::OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd)
{
    if (std::holds_alternative<SimCommandDivisionReform>(cmd)) {
        m_pending_event = E_REFORM_CMD{};
    } else if (const auto* go = std::get_if<SimCommandDivisionGoto>(&cmd)) {
        // A go-to with a target is this machine's own charge: the machine already waits in S_ENGAGING.
        if (ecs::is_null(go->target)) {
            m_pending_event = E_GOTO_CMD{};
        } else {
            m_pending_event = E_NOP{};
        }
    } else if (const auto* attack = std::get_if<SimCommandDivisionAttack>(&cmd)) {
        m_pending_event = E_ATTACK_CMD{};
        m_target = attack->target;
        // Sent against an enemy beside it while it turns to a target and nobody of it fights: it charges
        // him. Turned to him first, it stood out the turn beside him, and its army, which sends a
        // division stalled beside the enemy against him, sent it again before the turn was done: a
        // division stood 680 ticks turning beside the enemy.
        if (std::holds_alternative<S_FACING_TARGET>(m_state)) {
            const Division& own = ctx.reg.get<Division>(self);
            if (own.GetInCombatCount() == 0 && BesideLivingTarget(ctx.reg, own)) m_pending_event = E_TIMEOUT{};
        }
    } else {
        Log("MOD WARN: %s: %d: Unhandled command\n", __FILE__, __LINE__);
    }
}

DivisionInfantryAI::Event DivisionInfantryAI::ComputeEvent(SimContext& ctx, ecs::entity, const Division& own) const
{
    if (!std::holds_alternative<E_NOP>(m_pending_event)) return m_pending_event;

    if (!ecs::is_null(m_target)) {
        const auto* target = ctx.reg.try_get<Division>(m_target);
        if (target && target->IsDead()) return E_DEAD_TARGET{};
    }

    const i32 alive = own.GetAliveCount();
    switch (m_state.index()) {
    case 0: { // S_IDLE
        if (alive > 0 && Ratio(own.GetIdleCount(), alive) < ARRIVED_RATIO) return E_NOP{};
        const i32 size = own.GetFormation().GetSize();
        if (size != 0 && Ratio(alive, size) <= REFORM_RATIO) return E_REFORM{};
        return E_NOP{};
    }
    case 1:   // S_MOVING
        return Arrived(own) ? Event{E_ARRIVED{}} : Event{E_NOP{}};
    case 2:   // S_FACING_TARGET
    case 3:   // S_ENGAGING
        if (Arrived(own)) return E_ARRIVED{};
        return Stalled(ctx.reg, own, ctx.tick) ? Event{E_TIMEOUT{}} : Event{E_NOP{}};
    default:  // S_COMBAT
        if (alive > 0 && Ratio(own.GetInCombatCount(), alive) < DISENGAGED_RATIO) return E_DISENGAGED{};
        return E_NOP{};
    }
}

bool DivisionInfantryAI::Stalled(const ecs::registry& reg, const Division& own, u64 tick) const
{
    if (tick - m_still_since < STALL_TICKS || own.GetInCombatCount() > 0) return false;
    return BesideLivingTarget(reg, own);
}

bool DivisionInfantryAI::BesideLivingTarget(const ecs::registry& reg, const Division& own) const
{
    if (ecs::is_null(m_target)) return false;
    const auto* target = reg.try_get<Division>(m_target);
    return target && !target->IsDead() && Beside(reg, own, *target);
}

bool DivisionInfantryAI::Beside(const ecs::registry& reg, const Division& own, const Division& target)
{
    for (i32 i = 0; i < own.GetAliveCount(); ++i) {
        const ecs::entity soldier = own.GetAgents()[static_cast<std::size_t>(i)];
        if (reg.get<component::Health>(soldier).IsDead()) continue; // counters refreshed later
        const auto& p = reg.get<component::position>(soldier);
        const glm::vec2 enemy = NearestLivingSoldier(reg, target, {p.x, p.y});
        if (glm::length(enemy - glm::vec2(p.x, p.y)) <= STALL_NEAR) return true;
    }
    return false;
}

void DivisionInfantryAI::Step(SimContext& ctx, ecs::entity self)
{
    const Division& own = ctx.reg.get<Division>(self);
    if (own.GetInCombatCount() > 0 || glm::length(own.GetCenterOfMass() - m_still_at) > STILL_DISTANCE) {
        m_still_since = ctx.tick;
        m_still_at = own.GetCenterOfMass();
    }
    const Event event = ComputeEvent(ctx, self, own);
    if (std::holds_alternative<E_NOP>(event)) return;

    // A new target given while facing or charging does not end a stall: the army sends a division
    // stalled beside an enemy against him, and it charges him at its next step. With the watch
    // restarted it turned to him and stood another STALL_TICKS first, and since the army, whose own
    // watch is as long, ordered it again just before that ran out, it never charged: a division stood
    // 1,130 ticks turning to a target three strides away, ordered at it every 301 ticks.
    const bool retargeted = std::holds_alternative<E_ATTACK_CMD>(event) &&
                            (std::holds_alternative<S_FACING_TARGET>(m_state) || std::holds_alternative<S_ENGAGING>(m_state));
    const State next = std::visit(Transitions{*this, ctx, self, own}, m_state, event);
    m_state = next;
    m_pending_event = E_NOP{};
    m_last_event = event;
    if (!retargeted) {
        m_still_since = ctx.tick;
        m_still_at = own.GetCenterOfMass();
    }
}

void DivisionInfantryAI::DrawImGui() const
{
    ImGui::Text("Division AI");
    ImGui::Text("State     : %s", StateName(m_state));
    ImGui::Text("Last event: %s", EventName(m_last_event));
    ImGui::Text("Dead target: %s", ecs::is_null(m_target) ? "TRUE" : "FALSE");
}

const char* DivisionInfantryAI::StateName(const State& state)
{
    return std::visit([](const auto& s) { return s.name; }, state);
}

const char* DivisionInfantryAI::EventName(const Event& event)
{
    return std::visit([](const auto& e) { return e.name; }, event);
}
