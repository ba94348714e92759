#pragma once
// What the end-to-end run reads off the battle world to aim the player's orders, the way a player reads
// the screen: where an army stands, which enemy division is nearest, whether anyone stands idle.
#include <glm/vec2.hpp>

#include <vector>

#include "ECS/Entity.h"
#include "ECS/Registry.h"
#include "Engine/Rect.h"
#include "Engine/Types.h"

class FieldSimClient;
class FieldSimServer;

// The mean centre of some divisions; the origin for none.
glm::vec2 MeanCentre(const ecs::registry& reg, const std::vector<ecs::entity>& divisions);

// The living divisions of a team.
std::vector<ecs::entity> LivingDivisions(const FieldSimServer& server, i32 team);

// The living division of a team other than the player's (team 0) whose centre is nearest `from`;
// ecs::null when there is none.
ecs::entity NearestEnemyDivision(const FieldSimServer& server, glm::vec2 from);

// True when a living division of the team has nothing to do.
bool AnyIdle(const FieldSimServer& server, i32 team);

// The living soldiers of a division, nearest its centre first: where to click on it.
std::vector<ecs::entity> SoldiersFromCentre(const ecs::registry& reg, ecs::entity division);

// The positions of the living soldiers of some divisions.
std::vector<glm::vec2> SoldierPositions(const ecs::registry& reg, const std::vector<ecs::entity>& divisions);

// The smallest rectangle around some points, grown by `margin` on every side.
Rect BoundsOf(const std::vector<glm::vec2>& points, float margin);

// The battle screen's divisions as a player picks them out: the living divisions of the team sorted
// by the x of their centres, left to right.
std::vector<ecs::entity> LeftToRight(const ecs::registry& reg, std::vector<ecs::entity> divisions);

// The enemy division under a window pixel, as a right click there finds it; ecs::null for none.
ecs::entity EnemyUnder(const FieldSimClient& battle, glm::vec2 pixel);
