#pragma once
// A tiny battle for agent tests: a registry with every storage, an agents tree, and soldiers made by
// AgentBuilder. Tasks are driven by hand, one Update at a time, or through the AI system.
#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"

struct AgentTestWorld {
    static constexpr float DT = 1.0f / 30.0f;

    ecs::registry reg;
    KdTree tree{1024};

    AgentTestWorld() { ReserveSimulationStorages(reg); }

    // A melee soldier (hp 50, mass 1, radius 0.3, speed 2, the default sword: speed 4, cooldown 4, reach 1,
    // damage 10) with a shield-wall idle base, or an archer with an IdleRanged base when bow_range > 0.
    static AgentBuilder Soldier(i32 team, float bow_range = 0.0f)
    {
        AgentBuilder b;
        b.SetPhysics(1.0f, glm::vec2(0.0f));
        b.SetCircleCollider(0.3f, false);
        b.SetHealth(50);
        b.SetTeam(team, ecs::null);
        b.SetMovement(2.0f, 1.0f);
        b.SetMeleeWeapon(4, 4, 1.0f, 10.0f);
        if (bow_range > 0.0f) b.SetRangedWeapon(6, 20, bow_range, 1.0f, 20.0f, 32, 0);
        b.SetAI(bow_range > 0.0f);
        return b;
    }

    ecs::entity Add(glm::vec2 at, i32 team, float bow_range = 0.0f)
    {
        AgentBuilder b = Soldier(team, bow_range);
        b.SetPosition(glm::vec3(at, 0.0f));
        return b.Build(reg);
    }

    // Rebuilds the tree over the living agents, as the health system and the tick start do.
    void RebuildTree()
    {
        reg.view<const component::position, const component::Health>().each(
            [&](ecs::entity e, const component::position& p, const component::Health& h) {
                if (!h.IsDead()) tree.m_points.push_back({p.x, p.y, ecs::to_integral(e)});
            });
        tree.Build(tree.m_points.data(), tree.m_points.size());
    }

    glm::vec2 Pos(ecs::entity e) const
    {
        const auto& p = reg.get<const component::position>(e);
        return {p.x, p.y};
    }
    void Place(ecs::entity e, glm::vec2 at)
    {
        auto& p = reg.get<component::position>(e);
        p.x = at.x;
        p.y = at.y;
    }
    void Kill(ecs::entity e) { reg.get<component::Health>(e).hp = 0; }
    component::AgentAI& AI(ecs::entity e) { return reg.get<component::AgentAI>(e); }
    component::physics& Body(ecs::entity e) { return reg.get<component::physics>(e); }
    std::vector<ecs::entity>& Hits(ecs::entity e) { return reg.get<component::MeleeAttackBuffer>(e).targets; }
    std::vector<FlyingProjectile>& Shots(ecs::entity e) { return reg.get<component::ProjectileBuffer>(e).projectiles; }
};
