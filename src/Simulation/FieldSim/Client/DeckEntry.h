#pragma once
// One card of the division deck: one of the player's living divisions, in the player's order.
#include <glm/vec2.hpp>

#include <string>

#include "ECS/Entity.h"
#include "Engine/Types.h"

struct DeckEntry {
    std::string name;                  // the division's display name
    ecs::entity division = ecs::null;
    u32 texture = 0;                   // OpenGL texture of the division's sprite sheet
    glm::vec2 uv0{0.0f, 0.0f};         // thumbnail frame, top-left texture coordinate
    glm::vec2 uv1{1.0f, 1.0f};         // and bottom-right
    i32 alive = 0;                     // living agents
    i32 total = 0;                     // all agents
    bool selected = false;
};
