#pragma once
// What the AI scenario tests read off a headless battle of the shipped module while it runs: the
// divisions of each army, the dead of a division, the orders the AIs give (each queued order counted
// once, by division and kind), and how long a computer-led division has stood idle with an enemy
// division close by. Everything is read from the registry and the command queue between ticks.
//
// Sections: armies and divisions · orders · idle beside the enemy
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include <glm/geometric.hpp>

#include "Simulation/FieldSim/Headless/HeadlessBattle.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

namespace shipped {

// --- Armies and divisions -------------------------------------------------------------------------

inline const Army* ArmyOfTeam(const ecs::registry& reg, i32 team)
{
    for (const ecs::entity e : reg.view<Army>())
        if (reg.get<Army>(e).GetTeam() == team) return &reg.get<Army>(e);
    return nullptr;
}

// The divisions of the army of `team`, in the order its builder listed them.
inline std::vector<ecs::entity> DivisionsOfTeam(const ecs::registry& reg, i32 team)
{
    const Army* army = ArmyOfTeam(reg, team);
    return army ? army->GetDivisions() : std::vector<ecs::entity>{};
}

// Dead soldiers of a division, from the soldiers' own health (the division's counters lag behind).
inline i32 DeadIn(const ecs::registry& reg, ecs::entity division)
{
    i32 dead = 0;
    for (const ecs::entity a : reg.get<Division>(division).GetAgents())
        if (reg.get<component::Health>(a).IsDead()) ++dead;
    return dead;
}

inline i32 LivingInTeam(const ecs::registry& reg, i32 team)
{
    i32 living = 0;
    for (const ecs::entity d : DivisionsOfTeam(reg, team))
        living += static_cast<i32>(reg.get<Division>(d).GetAgents().size()) - DeadIn(reg, d);
    return living;
}

// Whether every living soldier of the division stands in its idle task (true for a dead division).
inline bool AllSoldiersIdle(const ecs::registry& reg, ecs::entity division)
{
    for (const ecs::entity a : reg.get<Division>(division).GetAgents())
        if (!reg.get<component::Health>(a).IsDead() && !reg.get<component::AgentAI>(a).IsIdle()) return false;
    return true;
}

// Living soldiers of the division in a combat task (shooting or in melee).
inline i32 SoldiersFighting(const ecs::registry& reg, ecs::entity division)
{
    i32 fighting = 0;
    for (const ecs::entity a : reg.get<Division>(division).GetAgents())
        if (!reg.get<component::Health>(a).IsDead() && reg.get<component::AgentAI>(a).IsInCombat()) ++fighting;
    return fighting;
}

inline glm::vec2 CentreOfLiving(const ecs::registry& reg, ecs::entity division)
{
    glm::vec2 sum(0.0f);
    i32 n = 0;
    for (const ecs::entity a : reg.get<Division>(division).GetAgents()) {
        if (reg.get<component::Health>(a).IsDead()) continue;
        const auto& p = reg.get<component::position>(a);
        sum += glm::vec2(p.x, p.y);
        ++n;
    }
    return n > 0 ? sum / static_cast<float>(n) : sum;
}

// --- Orders ---------------------------------------------------------------------------------------

// Every order that passes through the queue, counted once when first seen waiting there, by the
// division it commands and its kind.
class OrderCount {
public:
    void Scan(const FieldSimServer& server)
    {
        for (const SimCommandEntry& entry : server.GetCommandQueue()) {
            if (!m_seen.insert(entry.id).second) continue;
            const ecs::entity division = std::visit([](const auto& c) { return c.id; }, entry.command);
            ++m_counts[{division, entry.command.index()}];
        }
    }

    // Orders of kind `Kind` (a SimCommand alternative) seen for `division`.
    template <class Kind>
    i32 Of(ecs::entity division) const
    {
        const auto it = m_counts.find({division, SimCommand(Kind{}).index()});
        return it == m_counts.end() ? 0 : it->second;
    }

private:
    std::set<u64> m_seen;
    std::map<std::pair<ecs::entity, std::size_t>, i32> m_counts;
};

// --- Idle beside the enemy ------------------------------------------------------------------------

// For each living division of a computer-led army: the longest stretch of ticks it stood idle (every
// living soldier in its idle task: nobody walking, nobody fighting) while the centre of a living enemy
// division was within `near` units of its own. Sampled at each Observe call; a sample that finds the
// division busy, or no enemy near, ends its stretch.
class IdleBesideEnemy {
public:
    explicit IdleBesideEnemy(float near) : m_near(near) {}

    void Observe(const ecs::registry& reg, u64 tick)
    {
        struct Living {
            ecs::entity division;
            i32 team;
            glm::vec2 centre;
        };
        std::vector<Living> living;
        for (const ecs::entity d : reg.view<Division>())
            if (DeadIn(reg, d) < static_cast<i32>(reg.get<Division>(d).GetAgents().size()))
                living.push_back({d, reg.get<Division>(d).GetTeam(), CentreOfLiving(reg, d)});
        for (const Living& own : living) {
            if (!LedByComputer(reg, own.team)) continue;
            const bool enemy_near = std::any_of(living.begin(), living.end(), [&](const Living& other) {
                return other.team != own.team && glm::length(other.centre - own.centre) <= m_near;
            });
            if (!enemy_near || !AllSoldiersIdle(reg, own.division)) {
                m_since.erase(own.division);
                continue;
            }
            const u64 since = m_since.emplace(own.division, tick).first->second;
            if (tick - since > m_longest) {
                m_longest = tick - since;
                m_longest_division = own.division;
                m_longest_end = tick;
            }
        }
    }
    u64 Longest() const { return m_longest; }
    ecs::entity LongestDivision() const { return m_longest_division; }
    u64 LongestEnd() const { return m_longest_end; }

private:
    static bool LedByComputer(const ecs::registry& reg, i32 team)
    {
        for (const ecs::entity a : reg.view<Army, ArmyAI>())
            if (reg.get<Army>(a).GetTeam() == team) return true;
        return false;
    }

    float m_near;
    std::map<ecs::entity, u64> m_since;
    u64 m_longest = 0;
    ecs::entity m_longest_division = ecs::null;
    u64 m_longest_end = 0;
};

} // namespace shipped
