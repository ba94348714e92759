#pragma once
// The battle's order queue. Push stamps an order with the tick of the last Execute plus the delay
// (15 in a battle); Execute runs, once per tick, the pre-steps of the orders it has not seen yet and
// then every order stamped with the current tick, dropping those whose tick has passed.
//
// Orders with equal stamps run in push order: a player's order and an AI's order given for the same
// tick must not race each other at random. The snapshot shown in the queue view uses the same order.
//
// One mutex guards Push, the whole of Execute (including the waits for slot computations) and the
// copy taken by Snapshot. No step may push an order (the mutex is not recursive).
#include <future>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Division/AgentSlots.h"
#include "Simulation/FieldSim/Server/SimCommand.h"
#include "Simulation/FieldSim/Server/SimCommandSteps.h"
#include "Simulation/FieldSim/Server/SimContext.h"

class SimCommandManager {
public:
    // steps: what each kind of order does; the battle's own unless a test gives others. It must
    // outlive the manager.
    explicit SimCommandManager(u64 delay, SimCommandSteps& steps = BattleCommandSteps::Instance());
    // Waits for the slot computations still pending (running ones to end, unstarted ones to run).
    ~SimCommandManager();
    SimCommandManager(const SimCommandManager&) = delete;
    SimCommandManager& operator=(const SimCommandManager&) = delete;

    void Push(const SimCommand& cmd);

    // Once per tick, after the spatial indices are rebuilt and before the systems. Logs
    // "MOD WARN: Dropped cmd: id: %lu, exec_tick: %lu, current_tick: %lu\n" for an order whose tick has
    // passed, and drops it together with its slot computation. A computation that failed rethrows here.
    void Execute(SimContext& ctx);

    // A copy of the queue, the next order to run last.
    std::vector<SimCommandEntry> Snapshot() const;

    u64 GetDelay() const { return m_delay; }
    // Slot computations started and not yet taken by their order's handler.
    std::size_t GetPendingCount() const;

private:
    void Prepare(SimContext& ctx, const SimCommandEntry& entry);
    void Run(SimContext& ctx, const SimCommandEntry& entry);

    u64 m_delay;
    SimCommandSteps& m_steps;
    mutable std::mutex m_mutex;
    u64 m_next_id = 0;
    u64 m_new_count = 0;    // entries pushed since the last sort, at the back of the queue
    u64 m_current_tick = 0; // the tick of the last Execute
    std::vector<SimCommandEntry> m_queue; // sorted: the next to run at the back; new entries appended
    std::unordered_map<u64, std::future<AgentSlots>> m_pending; // by order id
    bool m_dirty = false;
};
