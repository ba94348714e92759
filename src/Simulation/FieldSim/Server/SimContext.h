#pragma once
// What every system step, AI step and command execution of a battle tick is given. Parallel loops
// copy it by value; everything but the tick and the time step is a reference into the battle world.
#include <vector>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class Module;
class SimCommandManager;
class FieldMap;
class KdTree;
class NavGrid;
class SoldierBoxes;
struct SoundCommand;

struct SimContext {
    const Module& module;                     // game data, read-only during a battle
    ecs::registry& reg;                       // every agent, division and army of the battle
    SimCommandManager& cmds;                  // AIs push their orders here
    FieldMap& map;                            // the battle map
    std::vector<SoundCommand>& sound_cmds;    // sound commands for the battle screen to play
    std::vector<ecs::entity>& dead_agents;    // agents killed in this tick
    KdTree& agents_tree;                      // {x, y, agent} of the agents alive at the end of the previous tick
    KdTree& divisions_tree;                   // {x, y, division} at the centres of mass of the living divisions
    SoldierBoxes& soldier_boxes;              // boxes of agents_tree's soldiers, built when first asked
    NavGrid& nav_grid;                        // the occupancy grid
    u64 tick;                                 // the tick being run
    float dt;                                 // tick length in seconds, 1/30
};
