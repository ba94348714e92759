#pragma once
// Where a division's soldiers aim or charge when the target's centre of mass stands among nobody (a
// division scattered into remnants, or shot down to a few).
#include <glm/vec2.hpp>

#include "ECS/Registry.h"

class Division;

// The living soldier of `target` nearest to `from`; its centre of mass when none is left.
glm::vec2 NearestLivingSoldier(const ecs::registry& reg, const Division& target, glm::vec2 from);
