#pragma once
// Entity ids written as small numbers, for tests that need distinct entities but no registry. Shared so
// that such tests can sit in one translation unit without each bringing its own copy.
#include "ECS/Entity.h"

// The entity with slot `index` and version 0.
inline ecs::entity E(u32 index) { return ecs::make_entity(index, 0); }
