#pragma once
// Called after every tick, in registration order, with the registry quiet.
#include <functional>

#include "ECS/Registry.h"

using StepHook = std::function<void(const ecs::registry&)>;
