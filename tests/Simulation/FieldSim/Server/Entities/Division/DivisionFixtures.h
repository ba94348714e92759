#pragma once
// Divisions for the division, division AI and division system tests: real agents (AgentBuilder) in a
// registry, deployed on a front, and helpers that put the agents into the states the division counts.
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Segment.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

namespace divtest {

struct SoldierStats {
    i32 hp = 100;
    float damage = 10.0f;
    i32 weapon_speed = 8;
    i32 weapon_cooldown = 8;
    float max_speed = 2.0f;
};

inline AgentBuilder Soldier(const SoldierStats& stats = {})
{
    AgentBuilder b;
    b.SetPosition({0.0f, 0.0f, 0.0f});
    b.SetPhysics(1.0f, {0.0f, 0.0f});
    b.SetCircleCollider(0.3f, false);
    b.SetHealth(stats.hp);
    b.SetMovement(stats.max_speed, 1.0f);
    b.SetMeleeWeapon(stats.weapon_speed, stats.weapon_cooldown, 1.0f, stats.damage);
    b.SetAI(false);
    return b;
}

struct DivisionShape {
    i32 agents = 10;
    i32 team = 0;
    Segment front{{0.0f, 0.0f}, {10.0f, 0.0f}};
    float separation = 1.0f;
    DivisionAI ai{};
    SoldierStats soldier{};
};

// A division as the division builder makes one (agents at the origin, formation on the diagonal
// front), then deployed on shape.front: every agent on its slot with its slot as goal.
inline ecs::entity MakeDivision(ecs::registry& reg, const DivisionShape& shape)
{
    const ecs::entity e = reg.create();
    AgentBuilder soldier = Soldier(shape.soldier);
    soldier.SetTeam(shape.team, e);
    std::vector<ecs::entity> agents;
    for (i32 i = 0; i < shape.agents; ++i) agents.push_back(soldier.Build(reg));
    const Formation formation(Segment({0.0f, 0.0f}, {100.0f, 100.0f}), shape.agents, shape.separation);
    reg.emplace<Division>(e, std::move(agents), shape.team, 0, shape.ai, formation);
    reg.get<Division>(e).Deploy(reg, shape.front);
    return e;
}

inline void Kill(ecs::registry& reg, ecs::entity agent) { reg.get<component::Health>(agent).hp = 0; }

// Top task: the base idle task.
inline void MakeIdle(ecs::registry& reg, ecs::entity agent) { reg.get<component::AgentAI>(agent).m_tasks.resize(1); }

// Top task: an ordered move.
inline void MakeMoving(ecs::registry& reg, ecs::entity agent, glm::vec2 goal = {500.0f, 500.0f})
{
    reg.get<component::AgentAI>(agent).GoTo(goal);
}

// Top task: a melee fight (against nobody in particular).
inline void MakeFighting(ecs::registry& reg, ecs::entity agent)
{
    auto& ai = reg.get<component::AgentAI>(agent);
    ai.m_tasks.resize(1);
    ai.m_tasks.push_back(std::make_unique<AITask::MeleeCombat>(0, agent, glm::vec2(0.0f)));
}

inline void MoveOutOfFormation(ecs::registry& reg, ecs::entity agent)
{
    auto& p = reg.get<component::position>(agent);
    p.x = 900.0f;
    p.y = 900.0f;
}

// What a division's agents are doing, in counts.
struct Activity {
    i32 alive = 0;
    i32 idle = 0;         // the first `idle` living agents idle,
    i32 fighting = 0;     // the next `fighting` in combat, the rest moving
    i32 in_formation = 0; // the first `in_formation` living agents stay on their slots, the rest far away
};

// Kills agents from the back of the list (so the living keep their order), sets every living agent's
// task and place as `activity` says, and refreshes the statistics.
inline void Arrange(ecs::registry& reg, ecs::entity division, const Activity& activity)
{
    Division& d = reg.get<Division>(division);
    const std::vector<ecs::entity> agents = d.GetAgents();
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const auto k = static_cast<i32>(i);
        const ecs::entity a = agents[i];
        if (k >= activity.alive) {
            Kill(reg, a);
            continue;
        }
        if (k < activity.idle) {
            MakeIdle(reg, a);
        } else if (k < activity.idle + activity.fighting) {
            MakeFighting(reg, a);
        } else {
            MakeMoving(reg, a);
        }
        if (k >= activity.in_formation) MoveOutOfFormation(reg, a);
    }
    d.UpdateStats(reg);
}

// Where the agent's AI has been told to stand.
inline glm::vec2 Goal(const ecs::registry& reg, ecs::entity agent)
{
    return reg.get<component::AgentAI>(agent).GetStandPos();
}

} // namespace divtest
