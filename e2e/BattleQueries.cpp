/*
 * Reads the battle world's registry to aim orders: the living divisions of a team, their mean
 * centre, the nearest enemy, soldiers ordered outward from a division's centre, and the enemy
 * found under a window pixel. Every function takes the server or registry by const reference and
 * only reads it. Team 0 is the player's, and any other team counts as the enemy. Soldiers are
 * taken as the first GetAliveCount entries of a division's agent list, so the living ones must
 * lead that list.
 */
#include "BattleQueries.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>
#include <utility>

#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"

glm::vec2 MeanCentre(const ecs::registry& reg, const std::vector<ecs::entity>& divisions) {
    glm::vec2 sum(0.0f);
    for (const ecs::entity d : divisions) sum += reg.get<Division>(d).GetCenterOfMass();
    // With no divisions the zero sum is returned, so there is no division by zero. Divisions
    // centred at (0,0) and (4,2) give (2,1).
    return divisions.empty() ? sum : sum / static_cast<float>(divisions.size());
}

std::vector<ecs::entity> LivingDivisions(const FieldSimServer& server, i32 team) {
    std::vector<ecs::entity> living;
    for (const ecs::entity d : server.GetTeamDivisions(team))
        if (!server.GetRegistry().get<Division>(d).IsDead()) living.push_back(d);
    return living;
}

ecs::entity NearestEnemyDivision(const FieldSimServer& server, glm::vec2 from) {
    const ecs::registry& reg = server.GetRegistry();
    ecs::entity best = ecs::null;
    float best_distance = std::numeric_limits<float>::max();
    for (const ecs::entity d : reg.view<Division>()) {
        const Division& division = reg.get<Division>(d);
        // Team 0 is skipped, so only enemy divisions qualify.
        if (division.GetTeam() == 0 || division.IsDead()) continue;
        const float distance = glm::distance(division.GetCenterOfMass(), from);
        // The strict less-than keeps the first division found when two lie equally far away.
        if (distance < best_distance) best_distance = distance, best = d;
    }
    return best;
}

bool AnyIdle(const FieldSimServer& server, i32 team) {
    const ecs::registry& reg = server.GetRegistry();
    for (const ecs::entity d : LivingDivisions(server, team))
        if (reg.get<Division>(d).GetAI().GetStatus() == DivisionStatus::IDLE) return true;
    return false;
}

std::vector<ecs::entity> SoldiersFromCentre(const ecs::registry& reg, ecs::entity division) {
    const Division& div = reg.get<Division>(division);
    const glm::vec2 centre = div.GetCenterOfMass();
    // The living soldiers come first in the division's list.
    std::vector<std::pair<float, ecs::entity>> by_distance;
    // Only the first GetAliveCount agents are read, which skips the dead ones that follow.
    for (i32 i = 0; i < div.GetAliveCount(); ++i) {
        const ecs::entity agent = div.GetAgents()[static_cast<size_t>(i)];
        const component::position& p = reg.get<component::position>(agent);
        by_distance.emplace_back(glm::distance(glm::vec2(p.x, p.y), centre), agent);
    }
    // The pairs sort by distance first; soldiers at equal distance then fall back to ordering by
    // entity.
    std::sort(by_distance.begin(), by_distance.end());
    std::vector<ecs::entity> soldiers;
    for (const auto& [distance, agent] : by_distance) soldiers.push_back(agent);
    return soldiers;
}

std::vector<glm::vec2> SoldierPositions(const ecs::registry& reg, const std::vector<ecs::entity>& divisions) {
    std::vector<glm::vec2> positions;
    for (const ecs::entity d : divisions) {
        const Division& division = reg.get<Division>(d);
        for (i32 i = 0; i < division.GetAliveCount(); ++i) {
            const component::position& p = reg.get<component::position>(division.GetAgents()[static_cast<size_t>(i)]);
            positions.emplace_back(p.x, p.y);
        }
    }
    return positions;
}

Rect BoundsOf(const std::vector<glm::vec2>& points, float margin) {
    if (points.empty()) return {};
    // The box starts as the first point, so it never has to begin from sentinel extremes. The
    // points (1,2) and (5,0) with margin 1 give (0,-1) to (6,3).
    Rect r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const glm::vec2& p : points) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return {r.x0 - margin, r.y0 - margin, r.x1 + margin, r.y1 + margin};
}

std::vector<ecs::entity> LeftToRight(const ecs::registry& reg, std::vector<ecs::entity> divisions) {
    // The vector is a by-value copy, so the caller's order is untouched. std::sort is not stable,
    // so divisions with the same x come out in no fixed order.
    std::sort(divisions.begin(), divisions.end(), [&reg](ecs::entity a, ecs::entity b) {
        return reg.get<Division>(a).GetCenterOfMass().x < reg.get<Division>(b).GetCenterOfMass().x;
    });
    return divisions;
}

ecs::entity EnemyUnder(const FieldSimClient& battle, glm::vec2 pixel) {
    const FieldSimServer& server = battle.GetServer();
    const ecs::registry& reg = server.GetRegistry();
    // The pixel becomes a world point, and HoverSquare builds the rectangle around it that the
    // divisions are looked up in. AttackTarget then chooses among the divisions not on team 0.
    const glm::vec2 world = battle.GetCamera().ScreenToWorld(static_cast<i64>(pixel.x), static_cast<i64>(pixel.y));
    const std::vector<ecs::entity> under = server.GetDivisionsInRect(HoverSquare(world));
    return AttackTarget(OtherTeamDivisions(under, 0, [&reg](ecs::entity d) { return reg.get<Division>(d).GetTeam(); }));
}
