/*
 * Keeps a division's agents, counters and centre of mass, and turns its orders into walks for its
 * agents. The agent list stays split: the first m_alive entries are the living, and UpdateStats
 * moves the dead behind them. A reform or attack goes through PrepareCommand, which sizes the
 * formation to the living, then TakeSnapshot and ComputeReformSlots, which assign agents to slots
 * from a copy, then OnCommand, which sends agents to those slots, refits the formation and passes
 * the order to the AI.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace {

// count / total × 100 for the debug view; 0 when there is nothing to share.
float Percent(i32 count, std::size_t total)
{
    return total == 0 ? 0.0f : static_cast<float>(count) / static_cast<float>(total) * 100.0f;
}

} // namespace

// m_alive starts at the full list size: every agent counts as living until UpdateStats finds one
// whose health reads dead.
Division::Division(std::vector<ecs::entity> agents, i32 team, i32 type, const DivisionAI& ai, const Formation& formation)
    : m_agents(std::move(agents)), m_team(team), m_type(type), m_ai(ai), m_formation(formation),
      m_alive(static_cast<i32>(m_agents.size()))
{
}

// --- Statistics -----------------------------------------------------------------------------------

void Division::UpdateStats(const ecs::registry& reg)
{
    // The counters restart at zero each call, so a division with nobody left reports zero
    // everywhere while its centre of mass keeps its last value.
    m_idle = 0;
    m_in_combat = 0;
    m_in_formation = 0;
    m_moving = 0;
    if (m_alive < 1) return;

    float sum_x = 0.0f;
    float sum_y = 0.0f;
    i32 i = 0;
    while (i < m_alive) {
        const ecs::entity agent = m_agents[static_cast<std::size_t>(i)];
        if (reg.get<component::Health>(agent).IsDead()) {
            // Dead agents collect behind the living ones; the agent swapped in is examined next.
            std::swap(m_agents[static_cast<std::size_t>(i)], m_agents[static_cast<std::size_t>(m_alive - 1)]);
            // Example: alive 5, agent 1 dead: it swaps with agent 4, alive drops to 4, and index
            // 1, now the former agent 4, is read again without advancing i.
            --m_alive;
            continue;
        }
        const auto& ai = reg.get<component::AgentAI>(agent);
        // Each agent lands in at most one of idle, in combat or moving, tested in that order;
        // in-formation is counted apart from these, so the counts can overlap.
        if (ai.IsIdle()) {
            ++m_idle;
        } else if (ai.IsInCombat()) {
            ++m_in_combat;
        } else if (ai.IsMoving()) {
            ++m_moving;
        }
        const auto& p = reg.get<component::position>(agent);
        if (m_formation.Contains({p.x, p.y})) ++m_in_formation;
        sum_x += p.x;
        sum_y += p.y;
        ++i;
    }
    // If every agent turned out dead, m_alive is 0 here and the centre of mass keeps its old
    // value.
    if (m_alive > 0) m_center_of_mass = {sum_x / static_cast<float>(m_alive), sum_y / static_cast<float>(m_alive)};
}

// --- Orders ---------------------------------------------------------------------------------------

Segment Division::GetFacingSegment(glm::vec2 target) const
{
    // Builds a front of the formation's current width, perpendicular to the line from the centre
    // of mass to the target, pushed half the formation's depth toward it.
    const glm::vec2 g = m_center_of_mass;
    const glm::vec2 to_target = target - g;
    const float distance = std::sqrt(to_target.x * to_target.x + to_target.y * to_target.y);
    glm::vec2 d;
    // A zero or non-finite distance gives no direction; dividing by it would spread NaN or
    // infinity into the segment.
    if (distance > 0.0f && std::isfinite(distance)) {
        d = to_target / distance;
    } else {
        // No direction to the target: keep facing the way the division faces now (against its
        // formation normal). A collapsed front has no normal; the result is then a point, on which
        // the formation keeps its own direction.
        d = -m_formation.GetSegment().Normal();
    }
    // n is d turned a quarter turn counterclockwise and the front runs along it. Example: target
    // due +x gives d = (1,0), n = (0,1), a front parallel to the y axis.
    const glm::vec2 n{-d.y, d.x};
    const float half_width = m_formation.GetSegment().Length() * 0.5f;
    const glm::vec2 shift = d * (m_formation.GetDepth() * 0.5f);
    return Segment(g - n * half_width + shift, g + n * half_width + shift);
}

void Division::PrepareCommand(const SimCommand& cmd)
{
    if (std::holds_alternative<SimCommandDivisionReform>(cmd) || std::holds_alternative<SimCommandDivisionAttack>(cmd)) {
        // One slot per living agent: the slot assignment is square.
        m_formation.SetSize(m_alive);
    } else if (std::holds_alternative<SimCommandAgentGoTo>(cmd)) {
        Log("MOD WARN: %s: %d: Unhandled command\n", __FILE__, __LINE__);
    }
}

DivisionSnapshot Division::TakeSnapshot(const ecs::registry& reg) const
{
    DivisionSnapshot snapshot;
    // Only the living prefix is copied; positions pair with agents by index.
    snapshot.m_agents.assign(m_agents.begin(), m_agents.begin() + m_alive);
    snapshot.m_positions.reserve(snapshot.m_agents.size());
    for (const ecs::entity agent : snapshot.m_agents) {
        const auto& p = reg.get<component::position>(agent);
        snapshot.m_positions.emplace_back(p.x, p.y);
    }
    snapshot.m_formation = m_formation;
    return snapshot;
}

AgentSlots Division::ComputeReformSlots(const DivisionSnapshot& snapshot, const Segment& front)
{
    // Works on a copy of the snapshot's formation, so the division's own formation changes only
    // when OnCommand refits it.
    Formation formation = snapshot.m_formation;
    formation.FitToSegment(front);
    const std::vector<glm::vec2> slots = formation.GetSlotPositions();

    const std::size_t agents = snapshot.m_agents.size();
    // Square by construction after PrepareCommand; otherwise padded with free rows or columns.
    const std::size_t n = std::max(agents, slots.size());
    std::vector<i32> agent_of_slot;
    SolveAssignment(DistanceCostMatrix(snapshot.m_positions, slots), n, agent_of_slot,
                    StartPrices(snapshot.m_positions, slots));

    AgentSlots result;
    result.reserve(std::min(agents, slots.size()));
    for (std::size_t s = 0; s < slots.size(); ++s) {
        // agent_of_slot maps each slot to an agent index; an index at or past the agent count is a
        // padding row, and that slot stays empty.
        const auto r = static_cast<std::size_t>(agent_of_slot[s]);
        if (r < agents) result.emplace_back(snapshot.m_agents[r], slots[s]);
    }
    return result;
}

void Division::OnCommand(SimContext& ctx, ecs::entity self, const SimCommand& cmd, AgentSlots& slots)
{
    if (const auto* reform = std::get_if<SimCommandDivisionReform>(&cmd)) {
        SendAgentsToSlots(ctx.reg, slots);
        m_formation.FitToSegment(reform->formation);
    } else if (const auto* go = std::get_if<SimCommandDivisionGoto>(&cmd)) {
        // A go-to moves the formation rigidly: each living agent keeps its offset from the front's
        // midpoint. Example: midpoint (10,0), goal (15,2) gives shift (5,2), so an agent whose
        // stand position is (8,1) walks to (13,3).
        const glm::vec2 shift = go->goal - m_formation.GetSegment().Midpoint();
        for (i32 i = 0; i < m_alive; ++i) {
            auto& ai = ctx.reg.get<component::AgentAI>(m_agents[static_cast<std::size_t>(i)]);
            ai.GoTo(ai.GetStandPos() + shift);
        }
        m_formation.MoveTo(go->goal);
    } else if (const auto* attack = std::get_if<SimCommandDivisionAttack>(&cmd)) {
        SendAgentsToSlots(ctx.reg, slots);
        // The agents walk to slots computed from the preparation tick's facing front; the formation
        // takes the front facing the target where it stands now.
        const glm::vec2 target = ctx.reg.get<Division>(attack->target).GetCenterOfMass();
        m_formation.FitToSegment(GetFacingSegment(target));
    } else {
        Log("MOD WARN: %s: %d: Unhandled command\n", __FILE__, __LINE__);
        // Unknown orders return before reaching the AI, so no event is left pending for them.
        return;
    }
    // The AI hears an order only after the division has acted on it, with agent goals and
    // formation already updated.
    m_ai.OnCommand(ctx, self, cmd);
}

void Division::SendAgentsToSlots(ecs::registry& reg, const AgentSlots& slots) const
{
    for (const auto& [agent, slot] : slots) reg.get<component::AgentAI>(agent).GoTo(slot);
}

// --- Placement ------------------------------------------------------------------------------------

void Division::Deploy(ecs::registry& reg, const Segment& front)
{
    // Deployment moves agents outright: the first min(slots, living) agents take the slots in list
    // order with no assignment, and their motion is zeroed so they start at rest.
    m_formation.FitToSegment(front);
    const std::vector<glm::vec2> slots = m_formation.GetSlotPositions();
    // std::max keeps a negative m_alive from turning into a huge size_t.
    const std::size_t placed = std::min(slots.size(), static_cast<std::size_t>(std::max(m_alive, 0)));

    float sum_x = 0.0f;
    float sum_y = 0.0f;
    for (std::size_t i = 0; i < placed; ++i) {
        const ecs::entity agent = m_agents[i];
        const glm::vec2 slot = slots[i];
        auto& p = reg.get<component::position>(agent);
        p.x = slot.x;
        p.y = slot.y;
        auto& body = reg.get<component::physics>(agent);
        body.velocity = glm::vec2(0.0f);
        body.acceleration = glm::vec2(0.0f);
        body.force = glm::vec2(0.0f);
        reg.get<component::AgentAI>(agent).GoTo(slot);
        sum_x += slot.x;
        sum_y += slot.y;
    }
    // The formation holds a slot for every living agent, so this is the mean of all of them.
    if (placed > 0) m_center_of_mass = {sum_x / static_cast<float>(placed), sum_y / static_cast<float>(placed)};
}

// --- Debug view -----------------------------------------------------------------------------------

void Division::DrawImGui() const
{
    const auto alive = static_cast<std::size_t>(std::max(m_alive, 0));
    ImGui::Text("Division");
    ImGui::Text("Team          : %i", m_team);
    ImGui::Text("Center of mass: {%f, %f}", static_cast<double>(m_center_of_mass.x),
                static_cast<double>(m_center_of_mass.y));
    ImGui::Text("Alive         : %i", m_alive);
    ImGui::Text("Dead          : %i (%%%.2f)", GetDeadCount(),
                static_cast<double>(Percent(GetDeadCount(), m_agents.size())));
    ImGui::Text("Idle          : %i (%%%.2f)", m_idle, static_cast<double>(Percent(m_idle, alive)));
    ImGui::Text("In combat     : %i (%%%.2f)", m_in_combat, static_cast<double>(Percent(m_in_combat, alive)));
    ImGui::Text("In formation  : %i (%%%.2f)", m_in_formation, static_cast<double>(Percent(m_in_formation, alive)));
    ImGui::Text("Moving        : %i (%%%.2f)", m_moving, static_cast<double>(Percent(m_moving, alive)));
    ImGui::Separator();
    m_ai.DrawImGui();
    ImGui::Separator();
    m_formation.DrawImGui();
}
