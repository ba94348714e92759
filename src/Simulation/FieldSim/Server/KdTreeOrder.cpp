#include "Simulation/FieldSim/Server/KdTreeOrder.h"

#include <algorithm>
#include <atomic>

#include "Engine/Parallel.h"

namespace {

constexpr u32 NONE = 0xFFFFFFFFu;
constexpr u32 INDEX_MASK = 0xFFFFFu; // the index part of an entity id; obstacle indices fit in it too

// value = min(value, candidate), from any number of threads at once.
void StoreMin(u32& value, u32 candidate)
{
    std::atomic_ref<u32> shared(value);
    u32 seen = shared.load(std::memory_order_relaxed);
    while (candidate < seen && !shared.compare_exchange_weak(seen, candidate, std::memory_order_relaxed)) {
    }
}

// body(begin, end) over [0, count): on the workers for long lists, at once on this thread for short
// ones (the divisions tree's few hundred points), which are not worth waking the workers for.
template <class Body>
void Over(std::size_t count, const Body& body)
{
    constexpr std::size_t PARALLEL_COUNT = 16384;
    if (count < PARALLEL_COUNT) {
        body(std::size_t{0}, count);
    } else {
        parallel::ParallelFor(count, body);
    }
}

} // namespace

void KdTreeOrder::Remember(const KdTree::node* points, u64 count)
{
    Over(m_ids.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            std::atomic_ref<u32>(m_place[m_ids[i] & INDEX_MASK]).store(NONE, std::memory_order_relaxed);
    });
    m_ids.resize(count);
    std::atomic<u32> highest{0};
    Over(count, [&](std::size_t begin, std::size_t end) {
        u32 top = 0;
        for (std::size_t i = begin; i < end; ++i) {
            m_ids[i] = points[i].id;
            top = std::max(top, points[i].id & INDEX_MASK);
        }
        u32 seen = highest.load(std::memory_order_relaxed);
        while (top > seen && !highest.compare_exchange_weak(seen, top, std::memory_order_relaxed)) {
        }
    });
    if (count > 0 && m_place.size() <= highest.load()) m_place.resize(std::size_t{highest.load()} + 1, NONE);
    Over(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) StoreMin(m_place[m_ids[i] & INDEX_MASK], static_cast<u32>(i));
    });
}

void KdTreeOrder::Reorder(KdTree::node* points, u64 count)
{
    const std::size_t known = m_ids.size();
    if (known == 0 || count == 0) return;
    // The remembered place of a point's id, or NONE.
    auto place_of = [this](const KdTree::node& n) {
        const u32 index = n.id & INDEX_MASK;
        if (index >= m_place.size()) return NONE;
        const u32 place = m_place[index];
        return place != NONE && m_ids[place] == n.id ? place : NONE;
    };
    m_taker.assign(known, NONE);
    m_point_place.resize(count);
    Over(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const u32 place = place_of(points[i]);
            m_point_place[i] = place;
            if (place != NONE) StoreMin(m_taker[place], static_cast<u32>(i));
        }
    });
    m_reordered.resize(count);
    const std::size_t placed = parallel::ParallelCompact(
        known, [&](std::size_t place) { return m_taker[place] != NONE; },
        [&](std::size_t place, std::size_t slot) { m_reordered[slot] = points[m_taker[place]]; });
    parallel::ParallelCompact(
        count,
        [&](std::size_t i) {
            const u32 place = m_point_place[i];
            return place == NONE || m_taker[place] != i;
        },
        [&](std::size_t i, std::size_t slot) { m_reordered[placed + slot] = points[i]; });
    Over(count, [&](std::size_t begin, std::size_t end) {
        std::copy(m_reordered.begin() + begin, m_reordered.begin() + end, points + begin);
    });
}
