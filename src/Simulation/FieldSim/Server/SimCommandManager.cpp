#include "Simulation/FieldSim/Server/SimCommandManager.h"

#include <algorithm>
#include <cinttypes>

#include "Engine/Log.h"

namespace {

// Later ticks first; within a tick, later pushes first, so the back of the vector runs next.
void SortForExecution(std::vector<SimCommandEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const SimCommandEntry& a, const SimCommandEntry& b) {
        if (a.exec_tick != b.exec_tick) return a.exec_tick > b.exec_tick;
        return a.id > b.id;
    });
}

} // namespace

SimCommandManager::SimCommandManager(u64 delay, SimCommandSteps& steps) : m_delay(delay), m_steps(steps)
{
    m_pending.max_load_factor(1.0f);
}

SimCommandManager::~SimCommandManager()
{
    // A computation still running on a worker ends before the queue goes. The futures come from
    // parallel::Async, whose destructor does not wait: wait for each here. One that no worker has taken
    // up yet runs on this thread instead.
    for (auto& pending : m_pending)
        if (pending.second.valid()) pending.second.wait();
}

void SimCommandManager::Push(const SimCommand& cmd)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(SimCommandEntry{m_current_tick + m_delay, m_next_id++, cmd});
    ++m_new_count;
    m_dirty = true;
}

void SimCommandManager::Execute(SimContext& ctx)
{
    std::lock_guard lock(m_mutex);
    m_current_tick = ctx.tick;
    if (m_queue.empty()) return;

    if (m_dirty) {
        for (std::size_t i = m_queue.size() - m_new_count; i < m_queue.size(); ++i) Prepare(ctx, m_queue[i]);
        SortForExecution(m_queue);
        m_dirty = false;
        m_new_count = 0;
    }

    while (!m_queue.empty()) {
        const SimCommandEntry& entry = m_queue.back();
        if (entry.exec_tick > m_current_tick) break;
        if (entry.exec_tick < m_current_tick) {
            Log("MOD WARN: Dropped cmd: id: %" PRIu64 ", exec_tick: %" PRIu64 ", current_tick: %" PRIu64 "\n", entry.id,
                entry.exec_tick, m_current_tick);
            // Nothing will ever take this order's slots.
            m_pending.erase(entry.id);
        } else {
            Run(ctx, entry);
        }
        m_queue.pop_back();
    }
}

void SimCommandManager::Prepare(SimContext& ctx, const SimCommandEntry& entry)
{
    if (auto computation = m_steps.Prepare(ctx, entry.command)) m_pending[entry.id] = std::move(*computation);
}

void SimCommandManager::Run(SimContext& ctx, const SimCommandEntry& entry)
{
    AgentSlots slots;
    if (CommandUsesSlots(entry.command)) {
        const auto it = m_pending.find(entry.id);
        if (it == m_pending.end()) throw std::future_error(std::future_errc::no_state);
        // Erase before get() may rethrow: a failed computation is not waited for twice.
        std::future<AgentSlots> computation = std::move(it->second);
        m_pending.erase(it);
        slots = computation.get();
    }
    m_steps.Run(ctx, entry.command, slots);
}

std::vector<SimCommandEntry> SimCommandManager::Snapshot() const
{
    std::vector<SimCommandEntry> copy;
    {
        std::lock_guard lock(m_mutex);
        copy = m_queue;
    }
    SortForExecution(copy);
    return copy;
}

std::size_t SimCommandManager::GetPendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.size();
}
