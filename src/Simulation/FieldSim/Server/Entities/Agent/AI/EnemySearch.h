#pragma once
// The enemy searches of the agent tasks: ball queries over the tick's agents tree that skip the
// asking agent, the dead and the agent's own team, and the pick among one division's soldiers.
#include "ECS/Registry.h"
#include "Engine/Types.h"

class KdTree;

namespace AITask {

// The nearest enemy strictly within radius of the agent, or null. Of equally distant enemies the first
// one the tree visits (pre-order) wins.
ecs::entity FindClosestEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius);

// An enemy strictly within radius of the agent, picked at random among all of them (every one equally
// likely), or null. Drawn for the agent in `tick` (AgentDraws.h): the same seed gives the same pick on
// whichever thread, in whatever order.
ecs::entity FindRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius, u64 tick);

// The same among the living soldiers that `division` lists (null also when it is no division). Read
// from the division's own list rather than the agents tree: a bow's reach covers hundreds of soldiers
// of every army, and walking them all for the few of one division was a third of the soldiers' AI.
ecs::entity FindRandomEnemyOf(const ecs::registry& reg, ecs::entity agent, ecs::entity division, float radius,
                              u64 tick);

} // namespace AITask
