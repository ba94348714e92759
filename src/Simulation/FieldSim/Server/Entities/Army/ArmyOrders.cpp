// Army: what reads its divisions (the per-tick update, the soldier count) and the orders it gives them.
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"

#include <glm/geometric.hpp>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"

void Army::Update(SimContext& ctx)
{
    // Each pass reads the divisions independently and writes a separate field (m_center, m_alive,
    // m_all_idle).
    UpdateCenter(ctx);
    UpdateAlive(ctx);
    UpdateAllIdle(ctx);
}

void Army::UpdateCenter(SimContext& ctx)
{
    float x = 0.0f;
    float y = 0.0f;
    i32 living = 0;
    for (const ecs::entity d : m_divisions) {
        const Division& division = ctx.reg.get<Division>(d);
        if (division.IsDead()) continue;
        x += division.GetCenterOfMass().x;
        y += division.GetCenterOfMass().y;
        ++living;
    }
    // With no living division, m_center keeps its last value instead of dividing by zero.
    if (living > 0) m_center = glm::vec2(x / static_cast<float>(living), y / static_cast<float>(living));
}

void Army::UpdateAlive(SimContext& ctx)
{
    // Starts false and is set when any division is not dead, so an army with no divisions counts
    // as not alive.
    m_alive = false;
    for (const ecs::entity d : m_divisions)
        if (!ctx.reg.get<Division>(d).IsDead()) m_alive = true;
}

void Army::UpdateAllIdle(SimContext& ctx)
{
    // Dead divisions never count as busy, so an army of only dead divisions, or none at all,
    // counts as all idle.
    m_all_idle = true;
    for (const ecs::entity d : m_divisions)
        if (IsBusy(ctx.reg.get<Division>(d))) m_all_idle = false;
}

bool Army::IsBusy(const Division& division)
{
    return !division.IsDead() && !IsFree(division.GetAI().GetStatus());
}

bool Army::HasFreeDivision(SimContext& ctx) const
{
    for (const ecs::entity d : m_divisions) {
        const Division& division = ctx.reg.get<Division>(d);
        if (!division.IsDead() && IsFree(division.GetAI().GetStatus())) return true;
    }
    return false;
}

i32 Army::CountSoldiers(SimContext& ctx) const
{
    i32 soldiers = 0;
    // Every division is summed, dead or not, so the total can only fall as soldiers die.
    for (const ecs::entity d : m_divisions) soldiers += ctx.reg.get<Division>(d).GetAliveCount();
    return soldiers;
}

// The width follows the current soldier count, so a Reform after losses packs onto a narrower
// front.
float Army::GetFrontWidth(SimContext& ctx) const { return FrontWidthFor(CountSoldiers(ctx)); }

bool Army::HasLivingDivisionWithin(SimContext& ctx, glm::vec2 point, float radius) const
{
    for (const ecs::entity d : m_divisions) {
        const Division& division = ctx.reg.get<Division>(d);
        // The comparison is strict: a division exactly `radius` away does not count.
        if (!division.IsDead() && glm::distance(division.GetCenterOfMass(), point) < radius) return true;
    }
    return false;
}

glm::vec2 Army::NearestLivingDivision(SimContext& ctx, glm::vec2 from) const
{
    glm::vec2 best = m_center;
    // A distance of -1 marks that nothing is found yet; with no living division the army centre is
    // returned.
    float best_distance = -1.0f;
    for (const ecs::entity d : m_divisions) {
        const Division& division = ctx.reg.get<Division>(d);
        if (division.IsDead()) continue;
        const float distance = glm::distance(division.GetCenterOfMass(), from);
        if (best_distance < 0.0f || distance < best_distance) {
            best = division.GetCenterOfMass();
            best_distance = distance;
        }
    }
    return best;
}

void Army::Reform(SimContext& ctx, const Segment& front)
{
    // The front is stored even for busy divisions that receive no order now.
    m_front = front;
    std::vector<Division> divisions;
    divisions.reserve(m_divisions.size());
    for (const ecs::entity d : m_divisions) divisions.push_back(ctx.reg.get<Division>(d));
    for (const auto& [division, piece] : PackDivisions(front, divisions, m_divisions))
        if (!IsBusy(ctx.reg.get<Division>(division))) ctx.cmds.Push(SimCommandDivisionReform{division, piece});
}

void Army::MoveTo(SimContext& ctx, glm::vec2 point)
{
    // Shifts the front so its midpoint lands on `point`, keeping width and direction: (0,0)-(10,0)
    // moved to (20,5) becomes (15,5)-(25,5).
    Reform(ctx, m_front.Translated(point - m_front.Midpoint()));
}
