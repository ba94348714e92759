#pragma once
// One thing scattered over the battle map: a decoration tile, a decoration object or an obstacle.
#include <glm/vec2.hpp>

#include "Engine/Types.h"

struct MapObject {
    glm::vec2 position{0.0f}; // world units
    u32 variant = 0;          // frame in the sheet of its kind
};
