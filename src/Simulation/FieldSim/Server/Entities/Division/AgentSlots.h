#pragma once
// The result of assigning a division's living agents to the slots of a new formation: each agent with
// the point it is to walk to. Computed off the main thread for reform and attack orders.
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Entity.h"

using AgentSlots = std::vector<std::pair<ecs::entity, glm::vec2>>;
