#pragma once
// One round of the player's orders, given as a player gives them: the window is widened for the
// minimap (to the views' size), a click on the minimap brings the enemy division nearest the player's army to the middle of
// the view, and a right click on one of its soldiers, with "Attack!" under the pointer, sends every
// selected division at it; the window then goes back to the size it had.
//
// A checked round pauses the world for its length ("Pause" and "Unpause" in the debug menu, which must
// be shown) and demands that every selected division attacks exactly the division clicked. A round of
// the fast-forwarded battle leaves the world running: soldiers move between the aim and the click, so
// it demands one target for all the orders it gave, standing where the pointer was.
#include <glm/vec2.hpp>

#include <memory>

class InputScript;
class Player;
class Scenario;

#include <vector>

#include "ECS/Entity.h"
#include "Engine/Types.h"

struct AttackRounds {
    int given = 0;    // rounds whose attack reached the command queue
    int skipped = 0;  // rounds without an enemy soldier to point at, or nobody to send
    // The last round's orders: the divisions sent, and the tick the last of them executes at.
    std::vector<ecs::entity> attackers;
    u64 exec_tick = 0;
};

void AddAttackRound(InputScript& script, Player& player, Scenario& run, bool checked, glm::ivec2 after,
                    std::shared_ptr<AttackRounds> rounds);
