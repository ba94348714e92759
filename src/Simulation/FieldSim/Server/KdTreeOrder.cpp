#include "Simulation/FieldSim/Server/KdTreeOrder.h"

#include <algorithm>
#include <atomic>

#include "Engine/Parallel.h"

namespace {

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
    m_ids.resize(count);
    auto place = [this](std::size_t i) { return std::atomic_ref<u32>(m_place[m_ids[i] & INDEX_MASK]); };
    // Ids are unique in the usual build: each index is written once, with the copy while the index
    // table is large enough, and a second pass finds any index written from two places, which must
    // then hold the first of them.
    const std::size_t places = m_place.size();
    std::atomic<u32> highest{0};
    Over(count, [&](std::size_t begin, std::size_t end) {
        u32 top = 0;
        for (std::size_t i = begin; i < end; ++i) {
            m_ids[i] = points[i].id;
            const u32 index = points[i].id & INDEX_MASK;
            top = std::max(top, index);
            if (index < places) place(i).store(static_cast<u32>(i), std::memory_order_relaxed);
        }
        u32 seen = highest.load(std::memory_order_relaxed);
        while (top > seen && !highest.compare_exchange_weak(seen, top, std::memory_order_relaxed)) {
        }
    });
    if (count > 0 && places <= highest.load()) {
        m_place.resize(std::size_t{highest.load()} + 1, NONE);
        Over(count, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) place(i).store(static_cast<u32>(i), std::memory_order_relaxed);
        });
    }
    std::atomic<bool> shared{false};
    Over(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            if (place(i).load(std::memory_order_relaxed) != i) shared.store(true, std::memory_order_relaxed);
    });
    m_unique = !shared.load();
    if (m_unique) return;
    Over(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) place(i).store(NONE, std::memory_order_relaxed);
    });
    Over(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) StoreMin(m_place[m_ids[i] & INDEX_MASK], static_cast<u32>(i));
    });
}

bool KdTreeOrder::InOrder(const KdTree::node* points, u64 count) const
{
    return parallel::AllOf(count, [&](std::size_t i) {
        const u32 place = PlaceOf(points[i].id);
        if (place == NONE || i == 0) return true;
        const u32 before = PlaceOf(points[i - 1].id);
        return before != NONE && before < place;
    });
}

void KdTreeOrder::Reorder(KdTree::node* points, u64 count)
{
    const std::size_t known = m_ids.size();
    if (known == 0 || count == 0 || InOrder(points, count)) return;
    m_taker.assign(known, NONE);
    m_point_place.resize(count);
    Over(count, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const u32 place = PlaceOf(points[i].id);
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
