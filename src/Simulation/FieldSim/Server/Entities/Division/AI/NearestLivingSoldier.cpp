/*
 * Scans the target's first alive-count agents, skips any whose health already reads dead, and
 * returns the one at least squared distance from `from`; with none living, the centre of mass
 * stands.
 */
#include "Simulation/FieldSim/Server/Entities/Division/AI/NearestLivingSoldier.h"

#include <vector>

#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

glm::vec2 NearestLivingSoldier(const ecs::registry& reg, const Division& target, glm::vec2 from)
{
    glm::vec2 nearest = target.GetCenterOfMass();
    // Below zero means no candidate yet, so the first living soldier always wins.
    float best = -1.0f;
    const std::vector<ecs::entity>& agents = target.GetAgents();
    for (i32 i = 0; i < target.GetAliveCount(); ++i) {
        const ecs::entity agent = agents[static_cast<std::size_t>(i)];
        if (reg.get<component::Health>(agent).IsDead()) continue; // counters refreshed later
        const auto& p = reg.get<component::position>(agent);
        const glm::vec2 d = glm::vec2(p.x, p.y) - from;
        const float d2 = d.x * d.x + d.y * d.y;
        if (best < 0.0f || d2 < best) {
            best = d2;
            nearest = {p.x, p.y};
        }
    }
    return nearest;
}
