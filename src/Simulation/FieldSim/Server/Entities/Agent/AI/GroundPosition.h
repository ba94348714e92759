#pragma once
// An agent's place on the ground, without its draw depth: what the tasks steer and aim by.
#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Simulation/FieldSim/Server/Components.h"

namespace AITask {

inline glm::vec2 PositionOf(const ecs::registry& reg, ecs::entity agent)
{
    const auto& pos = reg.get<const component::position>(agent);
    return {pos.x, pos.y};
}

} // namespace AITask
