#pragma once
// A battle's worth of context for system tests, without the battle world: the registry with every
// storage reserved, the trees, a grid, a map, and a SimContext over them for any tick.
#include <vector>

#include <glm/vec2.hpp>

#include "Audio/SoundCommand.h"
#include "ECS/Registry.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/NavGrid.h"
#include "Simulation/FieldSim/Server/SimCommandManager.h"
#include "Simulation/FieldSim/Server/SimContext.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"
#include "Simulation/FieldSim/Server/SoldierBoxes.h"

struct SimTestWorld {
    explicit SimTestWorld(u32 grid_width = 100, u32 grid_height = 100, u64 tree_size = 1 << 16)
        : agents_tree(tree_size), divisions_tree(64), nav_grid(glm::ivec2(0, 0), grid_width, grid_height)
    {
        ReserveSimulationStorages(reg);
    }

    SimContext Context(u64 tick = 0)
    {
        return SimContext{module,         reg,          cmds,     map,  sound_cmds, dead_agents, agents_tree,
                          divisions_tree, soldier_boxes, nav_grid, tick, 1.0f / 30.0f};
    }

    // An agent's body: position, physics, collider and health (hp below 1 is dead).
    ecs::entity AddAgent(glm::vec2 p, glm::vec2 velocity = {0, 0}, float radius = 0.3f, float mass = 1.0f, i32 hp = 100)
    {
        const ecs::entity e = reg.create();
        reg.emplace<component::position>(e, p.x, p.y, 7.0f);
        component::physics body;
        body.velocity = velocity;
        body.mass = mass;
        reg.emplace<component::physics>(e, body);
        reg.emplace<component::circle_collider>(e, radius);
        reg.emplace<component::Health>(e, hp);
        return e;
    }

    // What the health system does at the end of a tick and the world at the start of the next: the
    // living agents' current places become the agents tree.
    void CollectAndBuildTree()
    {
        for (ecs::entity e : reg.view<component::position, component::Health>()) {
            if (reg.get<component::Health>(e).IsDead()) continue;
            const auto& p = reg.get<component::position>(e);
            agents_tree.m_points.push_back({p.x, p.y, ecs::to_integral(e)});
        }
        agents_tree.Build(agents_tree.m_points.data(), agents_tree.m_points.size());
    }

    Module module;
    ecs::registry reg;
    SimCommandManager cmds{15};
    FieldMap map;
    std::vector<SoundCommand> sound_cmds;
    std::vector<ecs::entity> dead_agents;
    KdTree agents_tree;
    KdTree divisions_tree;
    SoldierBoxes soldier_boxes;
    NavGrid nav_grid;
};

// The orders the code under test has queued and that have not run yet, in the snapshot's order.
inline std::vector<SimCommand> Pushed(const SimTestWorld& w)
{
    std::vector<SimCommand> out;
    for (const SimCommandEntry& e : w.cmds.Snapshot()) out.push_back(e.command);
    return out;
}
