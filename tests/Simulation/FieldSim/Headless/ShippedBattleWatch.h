#pragma once
// What the AI scenario tests read off a headless battle of the shipped module while it runs: the
// divisions of each army, the dead of a division, the orders the AIs give (each queued order counted
// once, by division and kind), how long a computer-led division has stood idle with an enemy division
// or an enemy soldier close by, and how long one has kept a state with enemy soldiers beside its own
// and none of them fighting. Everything is read from the registry and the command queue between ticks.
//
// Sections: armies and divisions · orders · stretches · soldiers near the enemy · idle beside the enemy ·
// stalled beside the enemy
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/geometric.hpp>

#include "Simulation/FieldSim/Headless/HeadlessBattle.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionAI.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

namespace shipped {

// --- Armies and divisions -------------------------------------------------------------------------

inline bool LedByComputer(const ecs::registry& reg, i32 team)
{
    for (const ecs::entity a : reg.view<Army, ArmyAI>())
        if (reg.get<Army>(a).GetTeam() == team) return true;
    return false;
}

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

// --- Stretches ------------------------------------------------------------------------------------

// The longest unbroken stretch of samples in which something held for a division, over all divisions:
// Holds at each sample where it holds (in a given state: a change of state starts a new stretch), Ends
// at each where it does not.
class Stretches {
public:
    void Holds(ecs::entity division, u64 tick, const char* state = "")
    {
        auto it = m_since.find(division);
        if (it == m_since.end() || std::string(it->second.state) != state)
            it = m_since.insert_or_assign(division, Stretch{state, tick}).first;
        if (tick - it->second.since > m_longest) {
            m_longest = tick - it->second.since;
            m_longest_division = division;
            m_longest_state = state;
            m_longest_end = tick;
        }
    }
    void Ends(ecs::entity division) { m_since.erase(division); }

    u64 Longest() const { return m_longest; }
    ecs::entity LongestDivision() const { return m_longest_division; }
    const char* LongestState() const { return m_longest_state; }
    u64 LongestEnd() const { return m_longest_end; }

private:
    struct Stretch {
        const char* state;
        u64 since;
    };
    std::map<ecs::entity, Stretch> m_since;
    u64 m_longest = 0;
    ecs::entity m_longest_division = ecs::null;
    const char* m_longest_state = "";
    u64 m_longest_end = 0;
};

// --- Soldiers near the enemy ---------------------------------------------------------------------

// The living soldiers of every team, by the square cell of side `cell` they stand in, for the
// question whether an enemy stands within `cell` of a given soldier.
class SoldiersByCell {
public:
    SoldiersByCell(const ecs::registry& reg, float cell) : m_cell(cell)
    {
        for (const ecs::entity d : reg.view<Division>()) {
            const Division& division = reg.get<Division>(d);
            for (const ecs::entity a : division.GetAgents()) {
                if (reg.get<component::Health>(a).IsDead()) continue;
                const auto& p = reg.get<component::position>(a);
                m_cells[Key(CellOf(p.x), CellOf(p.y))].push_back({glm::vec2(p.x, p.y), division.GetTeam()});
            }
        }
    }

    // Whether a living soldier of a team other than `team` stands within `cell` (inclusive) of `at`.
    bool EnemyNear(glm::vec2 at, i32 team) const
    {
        const i64 cx = CellOf(at.x);
        const i64 cy = CellOf(at.y);
        for (i64 x = cx - 1; x <= cx + 1; ++x) {
            for (i64 y = cy - 1; y <= cy + 1; ++y) {
                const auto it = m_cells.find(Key(x, y));
                if (it == m_cells.end()) continue;
                for (const Soldier& s : it->second)
                    if (s.team != team && glm::length(s.at - at) <= m_cell) return true;
            }
        }
        return false;
    }

private:
    struct Soldier {
        glm::vec2 at;
        i32 team;
    };
    i64 CellOf(float v) const { return static_cast<i64>(std::floor(v / m_cell)); }
    static i64 Key(i64 x, i64 y) { return x * 1'000'003 + y; }

    float m_cell;
    std::unordered_map<i64, std::vector<Soldier>> m_cells;
};

// Whether a living soldier of `division` has an enemy within the cell of `soldiers` of him.
inline bool EnemyBeside(const ecs::registry& reg, const SoldiersByCell& soldiers, const Division& division)
{
    for (const ecs::entity a : division.GetAgents()) {
        if (reg.get<component::Health>(a).IsDead()) continue;
        const auto& p = reg.get<component::position>(a);
        if (soldiers.EnemyNear(glm::vec2(p.x, p.y), division.GetTeam())) return true;
    }
    return false;
}

// --- Idle beside the enemy -----------------------------------------------------------------------

// For each living division of a computer-led army: the longest stretch of ticks it stood idle (every
// living soldier in its idle task: nobody walking, nobody fighting) while the centre of a living enemy
// division was within `near` units of its own. Sampled at each Observe call; a sample that finds the
// division busy, or no enemy near, ends its stretch.
class IdleBesideEnemy : public Stretches {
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
            if (enemy_near && AllSoldiersIdle(reg, own.division)) {
                Holds(own.division, tick);
            } else {
                Ends(own.division);
            }
        }
    }

private:
    float m_near;
};

// For each living division of a computer-led army: the longest stretch of ticks its machine stood idle
// (status IDLE, whatever its soldiers do) while an enemy soldier stood within `near` units of one of its
// soldiers. Sampled at each Observe call.
class IdleNearEnemySoldier : public Stretches {
public:
    explicit IdleNearEnemySoldier(float near) : m_near(near) {}

    void Observe(const ecs::registry& reg, u64 tick)
    {
        const SoldiersByCell soldiers(reg, m_near);
        for (const ecs::entity d : reg.view<Division>()) {
            const Division& division = reg.get<Division>(d);
            if (LedByComputer(reg, division.GetTeam()) && division.GetAI().GetStatus() == DivisionStatus::IDLE &&
                EnemyBeside(reg, soldiers, division)) {
                Holds(d, tick);
            } else {
                Ends(d);
            }
        }
    }

private:
    float m_near;
};

// --- Stalled beside the enemy --------------------------------------------------------------------

// The display text of a division's state, whichever machine it runs.
inline const char* StateOf(const Division& division)
{
    return std::visit(
        [](const auto& ai) {
            if constexpr (std::is_same_v<std::decay_t<decltype(ai)>, DivisionInfantryAI>)
                return DivisionInfantryAI::StateName(ai.m_state);
            else
                return DivisionArcherAI::StateName(ai.m_state);
        },
        division.GetAI().AsVariant());
}

// For each living division of a computer-led army: the longest stretch of ticks it kept one state of
// its machine (any state: idle, moving, facing, charging, shooting, waiting) while an enemy soldier
// stood within `near` units of one of its soldiers and none of its soldiers fought. Sampled at each
// Observe call; a sample that finds it fighting, no enemy near, or another state ends the stretch.
class StalledBesideEnemy : public Stretches {
public:
    explicit StalledBesideEnemy(float near) : m_near(near) {}

    void Observe(const ecs::registry& reg, u64 tick)
    {
        const SoldiersByCell soldiers(reg, m_near);
        for (const ecs::entity d : reg.view<Division>()) {
            const Division& division = reg.get<Division>(d);
            const bool stalled = LedByComputer(reg, division.GetTeam()) && SoldiersFighting(reg, d) == 0 &&
                                 EnemyBeside(reg, soldiers, division);
            if (stalled) {
                Holds(d, tick, StateOf(division));
            } else {
                Ends(d);
            }
        }
    }

private:
    float m_near;
};

} // namespace shipped
