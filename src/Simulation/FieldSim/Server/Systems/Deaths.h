#pragma once
// Deaths: every agent killed in the tick (by melee or by projectile) starts its dying animation
// facing the way it was moving, and thirty ticks later its body sinks to depth -2000, under
// everything else. Agents are never removed: a dead one keeps its components. Serial, main thread,
// battle only, near the end of the tick; it empties the tick's list of dead agents.
#include <deque>
#include <vector>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class SpriteSheetDB;
struct SimContext;

namespace systems {

class Deaths {
public:
    static constexpr u32 DEATH_TICKS_PER_FRAME = 3;
    static constexpr u64 SINK_DELAY = 30; // ticks from the death to the sinking
    static constexpr float SUNK_DEPTH = -2000.0f;

    // A body waiting to sink.
    struct Sinking {
        ecs::entity agent;
        u64 due_tick;
    };

    float m_step_ms = 0.0f; // the last step, written by a ScopedTimer

    void step(SimContext& ctx);
    // The same step on the parts of the context it uses.
    void step(ecs::registry& reg, const SpriteSheetDB& sheets, u64 tick, std::vector<ecs::entity>& dead_agents);

    // In order of death, so also of due tick.
    const std::deque<Sinking>& GetSinkingQueue() const { return m_sinking; }

private:
    std::deque<Sinking> m_sinking;
};

} // namespace systems
