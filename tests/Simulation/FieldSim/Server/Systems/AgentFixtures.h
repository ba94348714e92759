#pragma once
// Bare agents for the systems' tests: the components the damage, death, projectile and render
// systems read, without tasks or divisions.
#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Renderer/AnimatedSprite.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/KdTree.h"

namespace systest {

struct AgentSetup {
    glm::vec2 at{0.0f, 0.0f};
    i32 hp = 100;
    float melee_damage = 10.0f;
    glm::vec2 velocity{0.0f, 0.0f};
    i32 sheet = 0;
    float z = 0.0f;
};

inline ecs::entity MakeAgent(ecs::registry& reg, const AgentSetup& setup)
{
    const ecs::entity e = reg.create();
    reg.emplace<component::position>(e, setup.at.x, setup.at.y, setup.z);
    reg.emplace<component::physics>(e, setup.velocity, glm::vec2(0.0f), glm::vec2(0.0f), 1.0f);
    reg.emplace<component::circle_collider>(e, 0.3f);
    reg.emplace<component::Health>(e, setup.hp);
    reg.emplace<component::Team>(e, 0, ecs::null);
    reg.emplace<component::MeleeWeapon>(e, 4, 4, 1.0f, setup.melee_damage);
    reg.emplace<component::MeleeAttackBuffer>(e);
    reg.emplace<component::ProjectileBuffer>(e);
    reg.emplace<AnimatedSprite>(e, setup.sheet, 4u);
    return e;
}

// Builds the tree over the living agents, as the tick does from the damage system's points.
inline void BuildAgentsTree(ecs::registry& reg, KdTree& tree)
{
    reg.view<component::position, component::Health>().each(
        [&](ecs::entity e, const component::position& p, const component::Health& h) {
            if (!h.IsDead()) tree.m_points.push_back({p.x, p.y, ecs::to_integral(e)});
        });
    tree.Build(tree.m_points.data(), tree.m_points.size());
}

} // namespace systest
