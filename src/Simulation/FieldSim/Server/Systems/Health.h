#pragma once
// Melee damage: turns the hits that the agents' combat tasks recorded during the tick into damage,
// lists the agents they killed, and refills the agents tree's points with the agents still alive for
// the next tick's queries. The damage is dealt serially on the main thread; the refill spreads over
// the workers. Runs after the projectiles in battle and after physics in deployment.
#include <vector>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class KdTree;
struct SimContext;

namespace systems {

class Health {
public:
    float m_step_ms = 0.0f; // the last step, written by a ScopedTimer

    void step(SimContext& ctx);
    // The same step on the parts of the context it uses.
    void step(ecs::registry& reg, u64 tick, std::vector<ecs::entity>& dead_agents, KdTree& agents_tree);
};

} // namespace systems
