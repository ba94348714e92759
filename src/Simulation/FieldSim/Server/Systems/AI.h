#pragma once
// The agent AI pass, first system of every tick: runs the task stack of every living agent once, in
// parallel over the worker threads, so that this tick's steering forces, melee hits and shots are in
// place before obstacle avoidance, physics, projectiles and damage.
#include <cstddef>
#include <string>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class KdTree;
struct SimContext;

namespace systems {

class AI {
public:
    // One pass over every entity with a component::AgentAI (each must also have a component::Health and
    // what its tasks read). Dead agents keep their stack and animation state. Each body writes only its
    // own agent, so the visiting order does not matter.
    void step(SimContext& ctx);
    // The same pass given only what it uses: the registry, the tick's agents tree, the tick and its length.
    void step(ecs::registry& reg, KdTree& agents, u64 tick, float dt);

    // "AI step: %fms" with the last step's duration.
    std::string FormatTiming() const;

    float m_step_ms = 0.0f; // duration of the last step, 0 before the first

private:
    static constexpr std::size_t TASK_SLOT_AHEAD = 16;
    static constexpr std::size_t TASK_AHEAD = 8;
};

} // namespace systems
