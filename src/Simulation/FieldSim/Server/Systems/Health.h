#pragma once
// Melee damage: turns the hits that the agents' combat tasks recorded during the tick into damage,
// lists the agents they killed, and refills the agents tree's points with the agents still alive for
// the next tick's queries. The damage is dealt serially on the main thread; the refill spreads over
// the workers. Runs after the projectiles in battle and after physics in deployment.
#include <vector>

#include "ECS/Registry.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"

struct SimContext;

namespace systems {

class Health {
public:
    float m_step_ms = 0.0f; // the last step, written by a ScopedTimer

    void step(SimContext& ctx);
    // The same step on the parts of the context it uses.
    void step(ecs::registry& reg, u64 tick, std::vector<ecs::entity>& dead_agents, KdTree& agents_tree);

private:
    // The tree's points, the living agents: those the tree held in its last build's order, then the
    // others in the walk's (false, with the points unset, when the tree's last order cannot be walked
    // or a position is not finite). The build starts from that order and so has nothing to reorder.
    bool RefillInTreeOrder(const ecs::registry& reg, KdTree& agents_tree);
    // The same points as the walk lists them (last member first).
    static void RefillInWalkOrder(const ecs::registry& reg, KdTree& agents_tree);

    // Kept from tick to tick, to allocate nothing on a steady tick: the positions of the attack
    // buffers that hold hits, last first; per place of the tree's last order, the point of its agent
    // and whether he lives; per member of the walk, whether he lives unknown to that order.
    std::vector<u32> m_hitting;
    std::vector<KdTree::node> m_staged;
    std::vector<u8> m_living;
    std::vector<u8> m_unknown;
};

} // namespace systems
