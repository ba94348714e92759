#pragma once
// The order a KdTree build left its points in, and the reordering of the next build's input into it.
//
// A build leaves its points subtree after subtree. The agents tree is rebuilt every tick over nearly
// the same points, each moved a little: put back into last tick's order, every node's range holds
// almost exactly its old points and its old median sits at the middle, so the median selection
// (KdTreeMedian.h) has little to move. Points are recognised by id; an id the last build did not
// hold keeps its place after the known ones.
//
// Every pass runs in parallel over fixed blocks and ties between equal ids go to the earliest, so the
// result never depends on the number of threads.
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"

class KdTreeOrder {
public:
    // Reorders points[0, count): first every point whose id was remembered, in the remembered order
    // (of several points with one id, the first in the input takes its place), then all the others in
    // their input order. Input already in that order (an owner that refilled its points in the
    // remembered order) is only checked, not moved.
    void Reorder(KdTree::node* points, u64 count);
    // Remembers the order of the ids of points[0, count), forgetting the last one.
    void Remember(const KdTree::node* points, u64 count);

    // The remembered ids, in order.
    const std::vector<u32>& Ids() const { return m_ids; }
    // No two remembered ids share an index part (so none is remembered twice): an owner may then walk
    // Ids() to refill its points in the remembered order.
    bool IdsUnique() const { return m_unique; }
    static constexpr u32 NONE = 0xFFFFFFFFu;
    // The remembered place of an id (its first, should it be remembered twice), or NONE: Reorder puts
    // a point whose id has none after the remembered ones.
    u32 PlaceOf(u32 id) const
    {
        const u32 index = id & INDEX_MASK;
        if (index >= m_place.size()) return NONE;
        const u32 place = m_place[index];
        return place < m_ids.size() && m_ids[place] == id ? place : NONE;
    }

private:
    static constexpr u32 INDEX_MASK = 0xFFFFFu; // the index part of an entity id; obstacle indices fit in it too
    // Whether points[0, count) already stand as Reorder would put them: remembered places rising,
    // then only points it does not know.
    bool InOrder(const KdTree::node* points, u64 count) const;

    std::vector<u32> m_ids;
    bool m_unique = true;
    // By the index part of an id (its low 20 bits): its first place in m_ids. Entries of ids no longer
    // in m_ids are left as they were (clearing them cost a scattered write per point and tick), so
    // every read checks the place against m_ids; so does an index shared by several ids.
    std::vector<u32> m_place;
    // Scratch of Reorder, kept to allocate nothing on a steady tick: per remembered place, the
    // earliest input point that takes it; per input point, its remembered place or NONE (looked up
    // once, read by two passes); the reordered points.
    std::vector<u32> m_taker;
    std::vector<u32> m_point_place;
    std::vector<KdTree::node> m_reordered;
};
