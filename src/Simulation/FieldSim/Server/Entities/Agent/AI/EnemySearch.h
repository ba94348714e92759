#pragma once
// The enemy searches of the agent tasks: ball queries over the tick's agents tree that skip the
// asking agent, the dead and the agent's own team (only FindRandomEnemyOf looks at divisions).
#include "ECS/Registry.h"

class KdTree;

namespace AITask {

// The nearest enemy strictly within radius of the agent, or null. Of equally distant enemies the first
// one the tree visits (pre-order) wins.
ecs::entity FindClosestEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius);

// An enemy strictly within radius, picked uniformly from the candidates in the tree's visiting order
// with one ThreadRand() draw (safe on worker threads), or null. ReseedThreadRand makes the picks of one
// thread reproducible; on the AI system's workers they still depend on which worker takes which agent.
ecs::entity FindRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius);

// As FindRandomEnemy, among the soldiers of one enemy division only.
ecs::entity FindRandomEnemyOf(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius,
                              ecs::entity division);

} // namespace AITask
