#pragma once
// The enemy searches of the agent tasks: ball queries over the tick's agents tree that skip the
// asking agent, the dead and the agent's own team (only the picks among one division look at
// divisions).
#include "ECS/Registry.h"
#include "Engine/Types.h"

class KdTree;

namespace AITask {

// The nearest enemy strictly within radius of the agent, or null. Of equally distant enemies the first
// one the tree visits (pre-order) wins.
ecs::entity FindClosestEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius);

// Enemies strictly within radius of the agent picked at random, both in one walk of the tree, every
// candidate of a pick equally likely: `any` among all of them, `of_division` among the soldiers of
// one division only. Null where there is no candidate.
struct RandomEnemies {
    ecs::entity any = ecs::null;
    ecs::entity of_division = ecs::null;
};

// The picks are drawn for the agent in `tick` (AgentDraws.h): the same seed gives the same picks on
// whichever thread, in whatever order. With a null division, of_division stays null.
RandomEnemies FindRandomEnemies(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius,
                                ecs::entity division, u64 tick);

// FindRandomEnemies' pick among all enemies within radius.
ecs::entity FindRandomEnemy(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius, u64 tick);

// FindRandomEnemies' pick among the soldiers of `division` within radius.
ecs::entity FindRandomEnemyOf(const ecs::registry& reg, ecs::entity agent, const KdTree* agents, float radius,
                              ecs::entity division, u64 tick);

} // namespace AITask
