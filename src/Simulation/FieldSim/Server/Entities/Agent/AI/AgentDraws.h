#pragma once
// What the agents' tasks draw random numbers for. Tasks run on the AI system's workers, so each draw
// is keyed (Engine/KeyedRandom.h) by the tick, the drawing agent and one of these purposes: whichever
// worker runs the agent, it draws the same numbers, and two purposes in one tick never share a stream.
#include "ECS/Entity.h"
#include "Engine/KeyedRandom.h"

namespace AITask {

enum class Draw : u32 {
    SHOT_CHANCE = 1,   // whether a ranged fighter past its cooldown starts a shot in this tick
    AIM_ERROR = 2,     // a released shot's aiming error, x then y
    ENEMY_PICK = 3,    // a random enemy among all within reach
    DIVISION_PICK = 4, // a random enemy among the soldiers of one division within reach
};

inline KeyedRandom DrawFor(u64 tick, ecs::entity agent, Draw purpose)
{
    return KeyedRandom(tick, ecs::to_integral(agent), static_cast<u32>(purpose));
}

} // namespace AITask
