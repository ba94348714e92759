#pragma once
// A grid over the nodes of a built KdTree, for radius queries far smaller than the tree's cells:
// QueryRadiusExcept makes the very calls KdTree::QueryRadius makes, in the same order.
//
// A small ball in a dense crowd finds one node or two, yet the tree's walk visits some thirty on its
// way down, one load waiting for the last. Here the ball looks at the nodes of the few cells it
// touches; each one inside the ball is asked whether the tree's walk reaches it (KdTree::Reaches: a
// point inside the ball that the walk's bounds leave out stays out), and those reached are reported
// in the walk's pre-order. A query the grid cannot answer so (a radius not above 0 or over 0.9 of a
// cell, a centre far off or not finite, a tree the grid was not built from, more nodes in the ball
// than it keeps) is handed to the tree itself.
//
// Build runs its passes in parallel; queries only read and may run from any number of threads.
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"

class KdTreeCells {
public:
    // Cells of `cell` metres: queries of a radius up to RADIUS_SHARE cells use the grid. A cell
    // near the radius scans the fewest nodes.
    explicit KdTreeCells(float cell) : m_cell(cell), m_inverse(1.0f / cell) {}

    // Files every node the tree's walk reaches; the grid then answers for this build of the tree.
    void Build(const KdTree& tree);

    // tree.QueryRadius(centre, radius, callback), except that nodes holding the id `skip` are left out.
    // The grid answers for the build of the tree it was last built from; any other tree is walked.
    template <class Callback>
    void QueryRadiusExcept(const KdTree& tree, glm::vec2 centre, float radius, u32 skip, Callback&& callback) const;

private:
    struct Entry {
        KdTree::node node;
        u32 index; // in the tree
    };
    // A ball up to 0.9 cells wide on each side spans three cells at most, with room for the rounding
    // of the cell numbers (a few thousandths of a cell within EXTENT).
    static constexpr float RADIUS_SHARE = 0.9f;
    static constexpr float ROUNDING = 0.02f;
    // Nodes found in one query before the grid gives up and asks the tree.
    static constexpr int FOUND_MAX = 16;
    // Centres and nodes at most this far from the origin on each axis are gridded; cell numbers stay
    // small and exact there. Nodes farther out are only found by the tree's walk.
    static constexpr float EXTENT = 32768.0f;

    bool Usable(const KdTree& tree, glm::vec2 centre, float radius) const
    {
        return m_built && m_tree_generation == tree.Generation() && radius > 0.0f &&
               radius <= RADIUS_SHARE * m_cell && std::abs(centre.x) <= EXTENT && std::abs(centre.y) <= EXTENT;
    }
    int CellOf(float coordinate) const { return static_cast<int>(std::floor(coordinate * m_inverse)); }
    // The grid wraps around a field of buckets: neighbouring cells have neighbouring buckets (a row
    // apart across), so a crowd's queries and the build both stay within a few cache lines.
    u32 Bucket(int cx, int cy) const
    {
        return (static_cast<u32>(cx) & m_column_mask) | ((static_cast<u32>(cy) & m_row_mask) << m_column_bits);
    }
    // Order of a walk's pre-order: the heap number's bits padded to one depth, ties (a node and its
    // leftmost descendants) to the shallower.
    static bool WalksBefore(u32 a, u32 b)
    {
        const u64 ha = u64{a} + 1;
        const u64 hb = u64{b} + 1;
        const int da = std::bit_width(ha);
        const int db = std::bit_width(hb);
        const u64 ka = ha << (64 - da);
        const u64 kb = hb << (64 - db);
        return ka != kb ? ka < kb : da < db;
    }

    float m_cell;
    float m_inverse;
    bool m_built = false;
    u64 m_tree_generation = 0;
    u32 m_column_bits = 0;
    u32 m_column_mask = 0;
    u32 m_row_mask = 0;
    std::vector<u32> m_start;     // per bucket, its first entry; one past the end last
    std::vector<Entry> m_entries; // by bucket
    // Build's scratch, kept to allocate nothing on a steady tick: per subtree walked by one task, the
    // nodes it found and their buckets; per subtree and band of buckets, the next place of its nodes
    // in m_by_band; per band, its first place there; the nodes with their buckets, by band. 64 bands
    // at most, enough to share out over the workers.
    static constexpr u32 BAND_BITS = 6;
    struct Sorting {
        Entry entry;
        u32 bucket;
    };
    std::vector<std::vector<Entry>> m_found;
    std::vector<std::vector<u32>> m_bucket_of;
    std::vector<u32> m_places;
    std::vector<u32> m_band_start;
    std::vector<Sorting> m_by_band;
};

template <class Callback>
void KdTreeCells::QueryRadiusExcept(const KdTree& tree, glm::vec2 centre, float radius, u32 skip,
                                    Callback&& callback) const
{
    auto by_tree = [&] {
        tree.QueryRadius(centre, radius, [&](const KdTree::node& n) {
            if (n.id != skip) callback(n);
        });
    };
    if (!Usable(tree, centre, radius)) {
        by_tree();
        return;
    }
    // The cells the ball's square touches, two or three per axis, widened a little for the rounding
    // of the cell numbers. A row's cells are neighbouring buckets: one run of entries, or two where
    // the row wraps around the grid's columns (the grid has four at least, so no bucket comes twice).
    const float reach = radius * m_inverse + ROUNDING;
    const float fx = centre.x * m_inverse;
    const float fy = centre.y * m_inverse;
    const int x0 = static_cast<int>(std::floor(fx - reach));
    const int x1 = static_cast<int>(std::floor(fx + reach));
    const int y0 = static_cast<int>(std::floor(fy - reach));
    const int y1 = static_cast<int>(std::floor(fy + reach));

    u32 runs[6][2]; // [first, end) of entries
    int run_count = 0;
    for (int y = y0; y <= y1; ++y) {
        const u32 first = Bucket(x0, y);
        const u32 last = Bucket(x1, y);
        if (first <= last) {
            runs[run_count][0] = m_start[first];
            runs[run_count++][1] = m_start[last + 1];
        } else {
            runs[run_count][0] = m_start[first];
            runs[run_count++][1] = m_start[(first | m_column_mask) + 1];
            runs[run_count][0] = m_start[last & ~m_column_mask];
            runs[run_count++][1] = m_start[last + 1];
        }
    }

    // Whether a node looked at lies inside the ball is a guess the branch predictor often loses: each
    // is written down, and counted only if it does.
    const KdTree::Ball ball(centre, radius);
    u32 found[FOUND_MAX + 1];
    int count = 0;
    for (int r = 0; r < run_count; ++r) {
        for (u32 e = runs[r][0]; e != runs[r][1]; ++e) {
            const Entry& entry = m_entries[e];
            found[count] = entry.index;
            count += static_cast<int>((entry.node.id != skip) & ball.Contains(entry.node));
            if (count > FOUND_MAX) {
                by_tree();
                return;
            }
        }
    }
    auto enter = [&ball](const KdTree::node& n, u64 depth) { return ball.Enter(n, depth); };
    int reached = 0;
    for (int i = 0; i < count; ++i)
        if (tree.Reaches(found[i], enter)) found[reached++] = found[i];
    std::sort(found, found + reached, WalksBefore);
    const auto nodes = tree.Nodes();
    for (int i = 0; i < reached; ++i) callback(nodes[found[i]]);
}
