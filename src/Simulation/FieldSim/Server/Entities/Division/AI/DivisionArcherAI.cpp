#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionArcherAI.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/NearestLivingSoldier.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"

// Sections: ratios and range · orders · events · transitions (one handler per state) · names and view

namespace {

using State = DivisionArcherAI::State;
using Event = DivisionArcherAI::Event;

// count / alive, and 1 when nobody is alive (an empty division is as formed and as idle as it gets).
float RatioOrOne(i32 count, i32 alive)
{
    return alive == 0 ? 1.0f : static_cast<float>(count) / static_cast<float>(alive);
}

float Distance(glm::vec2 a, glm::vec2 b)
{
    const glm::vec2 d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The places of a division's living soldiers.
std::vector<glm::vec2> LivingPlaces(const ecs::registry& reg, const Division& division)
{
    std::vector<glm::vec2> places;
    const std::vector<ecs::entity>& agents = division.GetAgents();
    for (i32 i = 0; i < division.GetAliveCount(); ++i) {
        const ecs::entity agent = agents[static_cast<std::size_t>(i)];
        if (reg.get<component::Health>(agent).IsDead()) continue; // counters refreshed later
        const auto& p = reg.get<component::position>(agent);
        places.emplace_back(p.x, p.y);
    }
    return places;
}

} // namespace

std::size_t DivisionArcherAI::ShootersNeeded(const Division& own, std::size_t shooters, float range)
{
    const Formation& formation = own.GetFormation();
    const glm::vec2 middle = formation.GetSegment().Midpoint();
    std::size_t within_range = 0, near_middle = 0;
    for (const glm::vec2 slot : formation.GetSlotPositions()) {
        const float d = Distance(slot, middle);
        if (d <= range) ++within_range;
        if (d <= range * NEAR_FRONT_SHARE) ++near_middle;
    }
    const std::size_t half = (shooters + 1) / 2;
    return within_range >= half ? half : std::max<std::size_t>(near_middle, 1);
}

bool DivisionArcherAI::EnoughWithinReach(const ecs::registry& reg, const Division& own, const Division& target,
                                         float range)
{
    const std::vector<glm::vec2> shooters = LivingPlaces(reg, own);
    const std::vector<glm::vec2> targets = LivingPlaces(reg, target);
    const auto needed = ShootersNeeded(own, shooters.size(), range);
    std::size_t within = 0;
    for (std::size_t i = 0; i < shooters.size() && within < needed; ++i) {
        if (shooters.size() - i < needed - within) return false; // too few left to look at
        for (const glm::vec2 t : targets) {
            const glm::vec2 d = t - shooters[i];
            if (d.x * d.x + d.y * d.y <= range * range) {
                ++within;
                break;
            }
        }
    }
    return within >= needed;
}

float DivisionArcherAI::NeededSoldierDistance(const ecs::registry& reg, const Division& own, glm::vec2 aim,
                                              float range)
{
    std::vector<float> distances;
    for (const glm::vec2 p : LivingPlaces(reg, own)) distances.push_back(Distance(p, aim));
    if (distances.empty()) return 0.0f;
    const std::size_t needed = ShootersNeeded(own, distances.size(), range);
    const auto middle = distances.begin() + static_cast<std::ptrdiff_t>(needed - 1);
    std::nth_element(distances.begin(), middle, distances.end());
    return *middle;
}

DivisionArcherAI::DivisionArcherAI(float range) : m_range(range) {}

DivisionStatus DivisionArcherAI::GetStatus() const
{
    switch (m_state) {
    case State::MOVING: return DivisionStatus::MOVING;
    case State::FACING_TARGET:
    case State::COMBAT_WAIT:
    case State::ENGAGING: return DivisionStatus::ENGAGING;
    case State::SHOOTING: return DivisionStatus::IN_COMBAT;
    default: return DivisionStatus::IDLE;
    }
}

// --- Orders ---------------------------------------------------------------------------------------

void DivisionArcherAI::OnCommand(SimContext&, ecs::entity, const SimCommand& cmd)
{
    if (std::holds_alternative<SimCommandDivisionReform>(cmd)) {
        m_pending_cmd = Event::REFORM_CMD;
    } else if (const auto* go = std::get_if<SimCommandDivisionGoto>(&cmd)) {
        if (ecs::is_null(go->target)) {
            m_pending_cmd = Event::GOTO_CMD;
        } else {
            m_pending_cmd = Event::ENGAGE_CMD;
            m_target = go->target;
        }
    } else if (const auto* attack = std::get_if<SimCommandDivisionAttack>(&cmd)) {
        m_pending_cmd = Event::ATTACK_CMD;
        m_target = attack->target;
    } else {
        Log("MOD WARN: %s: %d: Unhandled command\n", __FILE__, __LINE__);
    }
}

// --- Events ---------------------------------------------------------------------------------------

Event DivisionArcherAI::ComputeEvent(SimContext& ctx, ecs::entity self) const
{
    const Division& own = ctx.reg.get<Division>(self);
    const i32 alive = own.GetAliveCount();
    const float formed = RatioOrOne(own.GetInFormationCount(), alive);
    const float idle = RatioOrOne(own.GetIdleCount(), alive);

    switch (m_state) {
    case State::MOVING:
        return formed >= FORMED_RATIO || idle >= FORMED_RATIO ? Event::IDLED : Event::NOP;
    case State::FACING_TARGET:
    case State::ENGAGING:
    case State::SHOOTING: {
        // A state that aims at a target always has one; should it be gone, the attack is over.
        const Division* target = ecs::is_null(m_target) ? nullptr : ctx.reg.try_get<Division>(m_target);
        if (!target || target->IsDead()) return Event::DEAD_TARGET;
        if (m_state == State::SHOOTING) {
            if (!InRange(ctx.reg, own, *target)) return Event::OUT_OF_RANGE;
            const bool looked = ctx.tick - m_shooting_since >= VOLLEY_GRACE_TICKS;
            return looked && idle >= ALL_IDLE_RATIO ? Event::IDLED : Event::NOP;
        }
        if (formed >= FORMED_RATIO) return Event::ARRIVED;
        return idle >= FORMED_RATIO ? Event::IDLED : Event::NOP;
    }
    default: // IDLE and COMBAT_WAIT wait for orders
        return Event::NOP;
    }
}

glm::vec2 DivisionArcherAI::AimPoint(const ecs::registry& reg, const Division& own, const Division& target)
{
    return NearestLivingSoldier(reg, target, own.GetFormation().GetSegment().Midpoint());
}

bool DivisionArcherAI::InRange(const ecs::registry& reg, const Division& own, const Division& target) const
{
    return m_range >= Distance(own.GetFormation().GetSegment().Midpoint(), AimPoint(reg, own, target)) &&
           EnoughWithinReach(reg, own, target, m_range);
}

bool DivisionArcherAI::ClosesIn(SimContext& ctx, const Division& own)
{
    for (const ecs::entity e : ctx.reg.view<Army, ArmyAI>())
        if (ctx.reg.get<Army>(e).GetTeam() == own.GetTeam()) return true;
    return false;
}

Event DivisionArcherAI::NextEvent(SimContext& ctx, ecs::entity self) const
{
    return m_pending_cmd != Event::NOP ? m_pending_cmd : ComputeEvent(ctx, self);
}

// --- Transitions ----------------------------------------------------------------------------------

namespace {

// One machine step in a given state: each handler names its own line in the warning for pairs it
// does not handle, so the log points at the state concerned.
struct ArcherStep {
    DivisionArcherAI& ai;
    SimContext& ctx;
    ecs::entity self;

    void Unhandled(int line, Event event) const
    {
        Log("SERVER WARN: %s:%i: Unhandled case: {%s, %s}\n", __FILE__, line, DivisionArcherAI::StateName(ai.m_state),
            DivisionArcherAI::EventName(event));
    }

    void ClearTarget() const
    {
        ai.m_target = ecs::null;
        ai.m_state = State::MOVING;
    }

    // Turn the front toward the target again; the order comes back as ATTACK_CMD.
    void Reattack() const
    {
        ctx.cmds.Push(SimCommandDivisionAttack{self, ai.m_target});
        ai.m_state = State::COMBAT_WAIT;
    }

    // Formed facing the target: shoot from here when it is in range, else close in on the line from
    // the own centre to the target's nearest soldier until the last of the soldiers needed in reach
    // (ShootersNeeded) stands at 70% of the range from him: the front stops that much short, less
    // how far that soldier stands behind it, and never beyond him (the go-to comes back as ENGAGE_CMD).
    // A division that closes in (ClosesIn) shoots from here only with that soldier within 35% of the
    // range, and approaches to 25% of it.
    void ApproachOrEngage() const
    {
        const Division& own_division = ctx.reg.get<Division>(self);
        const Division& target_division = ctx.reg.get<Division>(ai.m_target);
        const glm::vec2 own = own_division.GetCenterOfMass();
        const glm::vec2 target = DivisionArcherAI::AimPoint(ctx.reg, own_division, target_division);
        const float distance = Distance(own, target);
        const float middle = DivisionArcherAI::NeededSoldierDistance(ctx.reg, own_division, target, ai.m_range);
        const bool close_in = DivisionArcherAI::ClosesIn(ctx, own_division);
        const bool near_enough = !close_in || middle <= ai.m_range * DivisionArcherAI::CLOSE_IN_SHARE;
        // A target on the own centre is as near as it gets (and gives no line to walk along).
        if ((ai.InRange(ctx.reg, own_division, target_division) && near_enough) || !(distance > 0.0f)) {
            ai.m_state = State::ENGAGING;
            return;
        }
        const float front = Distance(own_division.GetFormation().GetSegment().Midpoint(), target);
        const float depth = std::max(0.0f, middle - front);
        const float share = close_in ? DivisionArcherAI::CLOSE_APPROACH_SHARE : DivisionArcherAI::APPROACH_SHARE;
        const float stop = std::max(0.0f, ai.m_range * share - depth);
        const glm::vec2 goal = target - (target - own) / distance * stop;
        ctx.cmds.Push(SimCommandDivisionGoto{self, goal, ai.m_target});
        ai.m_state = State::COMBAT_WAIT;
    }

    void Idle(Event e) const
    {
        const int line = __LINE__;
        switch (e) {
        case Event::GOTO_CMD:
        case Event::REFORM_CMD: ai.m_state = State::MOVING; break;
        case Event::ATTACK_CMD: ai.m_state = State::FACING_TARGET; break;
        case Event::ENGAGE_CMD: ai.m_state = State::ENGAGING; break;
        default: Unhandled(line, e);
        }
    }

    void Moving(Event e) const
    {
        const int line = __LINE__;
        switch (e) {
        case Event::IDLED:
        case Event::ARRIVED: ai.m_state = State::IDLE; break;
        case Event::GOTO_CMD:
        case Event::REFORM_CMD: break;
        case Event::ATTACK_CMD: ai.m_state = State::FACING_TARGET; break;
        default: Unhandled(line, e);
        }
    }

    void FacingTarget(Event e) const
    {
        const int line = __LINE__;
        switch (e) {
        case Event::IDLED:
        case Event::ARRIVED: ApproachOrEngage(); break;
        case Event::DEAD_TARGET:
        case Event::GOTO_CMD:
        case Event::REFORM_CMD: ClearTarget(); break;
        // A new attack order before the front has finished turning (the player re-targets, or the
        // army's order crosses the division's own): it has turned the front toward the new target,
        // which the order already made the one in use. Dropped as unhandled, it left a warning in
        // ordinary battles.
        case Event::ATTACK_CMD: break;
        default: Unhandled(line, e);
        }
    }

    void CombatWait(Event e) const
    {
        const int line = __LINE__;
        switch (e) {
        case Event::DEAD_TARGET:
        case Event::GOTO_CMD:
        case Event::REFORM_CMD: ClearTarget(); break;
        case Event::ATTACK_CMD: ai.m_state = State::FACING_TARGET; break;
        case Event::ENGAGE_CMD: ai.m_state = State::ENGAGING; break;
        default: Unhandled(line, e);
        }
    }

    void Engaging(Event e) const
    {
        const int line = __LINE__;
        switch (e) {
        case Event::IDLED: Reattack(); break;
        case Event::ARRIVED:
            ai.m_state = State::SHOOTING;
            ai.m_shooting_since = ctx.tick;
            break;
        case Event::DEAD_TARGET:
        case Event::GOTO_CMD:
        case Event::REFORM_CMD: ClearTarget(); break;
        case Event::ATTACK_CMD: ai.m_state = State::FACING_TARGET; break;
        default: Unhandled(line, e);
        }
    }

    void Shooting(Event e) const
    {
        const int line = __LINE__;
        switch (e) {
        case Event::IDLED:
        case Event::OUT_OF_RANGE: Reattack(); break;
        case Event::DEAD_TARGET:
        case Event::GOTO_CMD:
        case Event::REFORM_CMD: ClearTarget(); break;
        case Event::ATTACK_CMD: ai.m_state = State::FACING_TARGET; break;
        default: Unhandled(line, e);
        }
    }

    void Run(Event e) const
    {
        if (e == Event::NOP) return;
        switch (ai.m_state) {
        case State::IDLE: Idle(e); break;
        case State::MOVING: Moving(e); break;
        case State::FACING_TARGET: FacingTarget(e); break;
        case State::COMBAT_WAIT: CombatWait(e); break;
        case State::ENGAGING: Engaging(e); break;
        case State::SHOOTING: Shooting(e); break;
        default: Unhandled(__LINE__, e);
        }
    }
};

} // namespace

void DivisionArcherAI::Step(SimContext& ctx, ecs::entity self)
{
    const Event event = NextEvent(ctx, self);
    ArcherStep{*this, ctx, self}.Run(event);
    m_pending_cmd = Event::NOP;
    if (event != Event::NOP) m_last_event = event;
}

// --- Names and view -------------------------------------------------------------------------------

const char* DivisionArcherAI::StateName(State state)
{
    switch (state) {
    case State::IDLE: return "State::IDLE";
    case State::MOVING: return "State::MOVING";
    case State::FACING_TARGET: return "State::FACING_TARGET";
    case State::COMBAT_WAIT: return "State::COMBAT_WAIT";
    case State::ENGAGING: return "State::ENGAGING";
    case State::SHOOTING: return "State::SHOOTING";
    }
    return "Unknown State";
}

const char* DivisionArcherAI::EventName(Event event)
{
    switch (event) {
    case Event::NOP: return "Event::NOP";
    case Event::IDLED: return "Event::IDLED";
    case Event::ARRIVED: return "Event::ARRIVED";
    case Event::OUT_OF_RANGE: return "Event::OUT_OF_RANGE";
    case Event::DEAD_TARGET: return "Event::DEAD_TARGET";
    case Event::GOTO_CMD: return "Event::GOTO_CMD";
    case Event::REFORM_CMD: return "Event::REFORM_CMD";
    case Event::ATTACK_CMD: return "Event::ATTACK_CMD";
    case Event::ENGAGE_CMD: return "Event::ENGAGE_CMD";
    }
    return "Unknown Event";
}

void DivisionArcherAI::DrawImGui() const
{
    ImGui::Text("Division Archer AI");
    ImGui::Text("State      : %s", StateName(m_state));
    ImGui::Text("Pending CMD: %s", EventName(m_pending_cmd));
    ImGui::Text("Last event : %s", EventName(m_last_event));
    ImGui::Text("Null target: %s", ecs::is_null(m_target) ? "TRUE" : "FALSE");
}
