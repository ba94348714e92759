#pragma once
// The division system: keeps the divisions' statistics and steps their state machines, a round-robin
// slice per tick so that a battle with many divisions costs about what one with 16 does.
//
// Divisions are addressed by position in the Division storage's walk order (most recently added
// first): with n divisions, position k is element n − 1 − k of the dense array. Nothing removes a
// division during a battle, so positions are stable.
//
// Per tick p divisions are handled: n / 16 from 32 divisions on, else 1. The battle step refreshes
// the statistics of positions L … L + p − 1 in parallel (L the cursor, positions modulo n) and then
// steps, serially, the machines of L + 1 … L + p, leaving the cursor on the last one stepped, whose
// statistics the next tick refreshes first. The deployment step only refreshes statistics, serially,
// of L + 1 … L + p. Both move the same cursor, so the battle continues where deployment stopped.
#include "Engine/Types.h"

struct SimContext;

namespace systems {

class Divisions {
public:
    // Battle stage, after the borders system.
    void step(SimContext& ctx);
    // Deployment stage: statistics only, no division AI.
    void step_serial(SimContext& ctx);

    // p for n divisions.
    static u64 DivisionsPerTick(u64 n) { return n >= 32 ? n / 16 : 1; }

    float m_step_ms = 0.0f;       // duration of the last step
    u64 m_divisions_per_tick = 1; // p of the last step
    u64 m_last_division = 0;      // the cursor: a position below the number of divisions

private:
    // Takes p for n divisions, writing "SERVER INFO: Changing divisions per tick from %lu to %lu\n"
    // when it changes.
    void UpdateDivisionsPerTick(u64 n);
};

} // namespace systems
