#pragma once
// What the end-to-end run reads off the battle world to aim the player's orders, the way a player reads
// the screen: where an army stands, which enemy division is nearest, whether anyone stands idle.
#include <glm/vec2.hpp>

#include <vector>

#include "ECS/Entity.h"
#include "ECS/Registry.h"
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

// The window pixel the battle screen shows a world point at, rounded as a pointer stands.
glm::vec2 PixelOf(const FieldSimClient& battle, glm::vec2 world);
