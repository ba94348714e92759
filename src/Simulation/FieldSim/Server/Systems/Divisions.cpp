/*
 * Implements both division steps over the one cursor they share. Helpers map a walk position to
 * its entity and refresh the statistics of a range of positions in parallel. In the battle step
 * every refresh finishes before any division AI is stepped.
 */
#include "Simulation/FieldSim/Server/Systems/Divisions.h"

#include <algorithm>
#include <cinttypes>

#include "Engine/Assert.h"
#include "Engine/Log.h"
#include "Engine/Parallel.h"
#include "Engine/ScopedTimer.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/SimContext.h"

namespace systems {

namespace {

// The division entity at walk position k of n.
ecs::entity At(const ecs::basic_storage<Division>& divisions, u64 k)
{
    // Position 0 is the last dense element. With n = 5, position 1 is element 3.
    return divisions.data()[divisions.size() - 1 - k];
}

// Statistics of positions [begin, end), in parallel: each body writes only its own division and
// reads only that division's agents.
void RefreshStats(ecs::basic_storage<Division>& divisions, const ecs::registry& reg, u64 begin, u64 end)
{
    // The workers get sub-ranges of [0, end - begin), and begin is added back to each index.
    parallel::ParallelFor(end - begin, [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i != to; ++i) {
            const ecs::entity e = At(divisions, begin + i);
            divisions.get(e).UpdateStats(reg);
        }
    });
}

} // namespace

void Divisions::UpdateDivisionsPerTick(u64 n)
{
    const u64 p = DivisionsPerTick(n);
    if (p == m_divisions_per_tick) return;
    Log("SERVER INFO: Changing divisions per tick from %" PRIu64 " to %" PRIu64 "\n", m_divisions_per_tick, p);
    m_divisions_per_tick = p;
}

void Divisions::step(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    auto& divisions = ctx.reg.storage<Division>();
    const u64 n = divisions.size();
    if (n == 0) return;
    UpdateDivisionsPerTick(n);
    const u64 sz = n;
    // The cursor kept from the previous step must still name a position of the storage as it is
    // now.
    QM_ASSERT(m_last_division < sz && "m_last_division < sz");

    const u64 p = m_divisions_per_tick;
    const u64 first = m_last_division;
    const u64 end = std::min(n, first + p);
    RefreshStats(divisions, ctx.reg, first, end);
    // For example, with n = 40, p = 2 and cursor 39, end is 40 and one position is refreshed. Then
    // wrapped = 1, so position 0 is refreshed as well.
    const u64 wrapped = p - (end - first); // the part of the slice past the last position
    if (wrapped > 0) RefreshStats(divisions, ctx.reg, 0, std::min(n, wrapped));

    for (u64 i = 0; i < p; ++i) {
        // In the same example the cursor moves from 39 to 0 to 1. It steps positions 0 and 1 and
        // is left on 1.
        m_last_division = (m_last_division + 1) % n;
        const ecs::entity e = At(divisions, m_last_division);
        divisions.get(e).GetAI().Step(ctx, e);
    }
}

void Divisions::step_serial(SimContext& ctx)
{
    ScopedTimer timer(&m_step_ms);
    auto& divisions = ctx.reg.storage<Division>();
    const u64 n = divisions.size();
    if (n == 0) return;
    UpdateDivisionsPerTick(n);

    for (u64 i = 0; i < m_divisions_per_tick; ++i) {
        m_last_division = (m_last_division + 1) % n;
        const ecs::entity e = At(divisions, m_last_division);
        divisions.get(e).UpdateStats(ctx.reg);
    }
}

} // namespace systems
