#pragma once
// Two-dimensional point index over an implicit complete binary tree.
//
// Sections: node and construction; Build; QueryRadius; Walk (bounded node walk for custom queries, from
// the root or from one subtree); debug lines and stats.
//
// Owners append points to `m_points`, call Build, and then query. Node i has its children at 2i + 1 and
// 2i + 2; each node holds the median of its sub-range, split on x at even depths and on y at odd depths.
// The node array is allocated once at construction (capacity 2^b - 1 for a size of b bits) and a build
// over more points than that leaves the excess out. Queries only read the nodes and may run from any
// number of threads, never during a build of the same tree.
#include <bit>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"

class KdTreeOrder;
class LineRenderer;

class KdTree {
public:
    struct node {
        float x;
        float y;
        u32 id; // an entity, or an obstacle index in the map's tree
    };

    // Written into empty nodes. Any id whose low 20 bits are all set (the index part of a null entity)
    // reads as empty.
    static constexpr u32 EMPTY_ID = 0xFFFFFFFFu;
    static constexpr bool IsEmpty(const node& n) { return (n.id & 0xFFFFFu) == 0xFFFFFu; }

    // The smallest 2^k - 1 not below size, in 64-bit arithmetic (0 for 0).
    static u64 CapacityFor(u64 size);

    explicit KdTree(u64 size);
    ~KdTree();
    // A copy gets the source's nodes and numbers, its own empty point buffer and its own tasks.
    KdTree(const KdTree& other);
    KdTree& operator=(const KdTree& other);
    // A move takes the nodes; the source is left with capacity 0, so queries on it find nothing.
    KdTree(KdTree&& other) noexcept;
    KdTree& operator=(KdTree&& other) noexcept;

    // --- Build ------------------------------------------------------------------------------------

    // Builds over count points (reordering them in place), waits for every build task, rethrowing the
    // first exception of one, then empties m_points. The usual call passes m_points' own data and size.
    // Points with a coordinate that is not finite are left out of the tree.
    void Build(node* points, u64 count);
    // Builds the subtree at index; while depth < m_split_depth its two subtrees become parallel tasks.
    void build_thread(node* points, u64 count, u64 index, u64 depth);
    void build_serial(node* points, u64 count, u64 index, u64 depth);
    // Marks every node empty.
    void Clear();

    // --- QueryRadius ------------------------------------------------------------------------------

    struct Descend {
        bool lower; // visit the child holding the smaller coordinates on this node's axis (2i + 1)
        bool upper; // visit the child holding the larger ones (2i + 2)
    };
    // 0 (x) at even depths, 1 (y) at odd depths.
    static constexpr int SplitAxis(u64 depth) { return static_cast<int>(depth & 1u); }
    static constexpr float Coord(const node& n, int axis) { return axis == 0 ? n.x : n.y; }

    // The two tests of a radius query: which nodes it reports and which children it enters.
    struct Ball {
        Ball(glm::vec2 centre, float radius)
            : centre(centre), radius_sq(radius * radius), low(centre - radius), high(centre + radius)
        {
        }
        bool Contains(const node& n) const
        {
            return (centre.y - n.y) * (centre.y - n.y) + (centre.x - n.x) * (centre.x - n.x) < radius_sq;
        }
        Descend Enter(const node& n, u64 depth) const
        {
            const int axis = SplitAxis(depth);
            const float split = Coord(n, axis);
            return Descend{split > low[axis], high[axis] > split};
        }

        glm::vec2 centre;
        float radius_sq;
        glm::vec2 low;
        glm::vec2 high;
    };

    // Calls callback(const node&) for every node strictly within radius of centre, in pre-order (a node,
    // then its left subtree, then its right one). The asking point itself is reported too.
    template <class Callback>
    void QueryRadius(glm::vec2 centre, float radius, Callback&& callback) const
    {
        const Ball ball(centre, radius);
        PreOrder(0, 0, [&](const node& n, u64 depth) {
            if (ball.Contains(n)) callback(n);
            return ball.Enter(n, depth);
        });
    }

    // --- Walk -------------------------------------------------------------------------------------

    // Pre-order walk from the root for custom queries: visit(const node&, u64 depth) -> Descend says which
    // children to enter. Stops at empty nodes and at the capacity, like QueryRadius.
    template <class Visit>
    void Walk(Visit&& visit) const
    {
        PreOrder(0, 0, visit);
    }

    // The same walk over the subtree at index alone (its nodes at depth and below), for splitting one
    // walk over workers; a subtree that a walk from the root does not reach (Reaches) holds no nodes
    // of this tree.
    template <class Visit>
    void WalkFrom(u64 index, u64 depth, Visit&& visit) const
    {
        PreOrder(index, depth, visit);
    }

    // Whether a walk whose visit answers enter(const node&, u64 depth) -> Descend (and has no other
    // effect) reaches node index: the node is live and every ancestor enters the side that holds it.
    // A look-up that found a node by other means asks this to be sure the walk would have seen it.
    template <class Enter>
    bool Reaches(u64 index, Enter&& enter) const
    {
        if (!Live(index)) return false;
        for (u64 child = index; child != 0;) {
            const u64 parent = (child - 1) / 2;
            if (IsEmpty(m_nodes[parent])) return false;
            const Descend next = enter(m_nodes[parent], static_cast<u64>(std::bit_width(parent + 1)) - 1);
            if (!(child == 2 * parent + 1 ? next.lower : next.upper)) return false;
            child = parent;
        }
        return true;
    }

    // --- Debug ------------------------------------------------------------------------------------

    // The split lines at depth 0, as emit(glm::vec2 from, glm::vec2 to, u32 colour 0xAABBGGRR): a frame
    // around (-50000, -50000)-(50000, 50000), then per node the lines to its children and its split
    // across its region.
    template <class Emit>
    void DebugLines(Emit&& emit) const;
    // Queues those lines on the line renderer.
    void DrawDebug(LineRenderer& lines) const;
    // Immediate-mode view of the numbers, with an editor of the split depth.
    void DrawStats();

    // --- Accessors --------------------------------------------------------------------------------

    u64 GetSize() const { return m_size; }
    u64 GetCapacity() const { return m_capacity; }
    u64 GetSplitDepth() const { return m_split_depth; }
    void SetSplitDepth(u64 depth) { m_split_depth = depth; }
    // Tasks one build spawns: 2^(split depth + 1) - 2.
    u64 GetJobCount() const { return (u64{1} << (m_split_depth + 1)) - 2; }
    // Changes whenever the nodes may have changed (a build, Clear, a copy or a move into or out of this
    // tree), and no two trees ever share one: what is derived from a tree's nodes compares it.
    u64 Generation() const { return m_generation; }
    // All m_capacity nodes, empty ones included.
    std::span<const node> Nodes() const { return {m_nodes.get(), static_cast<std::size_t>(m_capacity)}; }
    // The order the last build left its points in, which the next build starts from.
    const KdTreeOrder& LastOrder() const { return *m_order; }

    // Input buffer of the next build.
    std::vector<node> m_points;

private:
    // A node that exists: inside the capacity and not empty.
    bool Live(u64 i) const { return i < m_capacity && !IsEmpty(m_nodes[i]); }

    // The walk behind QueryRadius, Walk and WalkFrom (from the node at start, which is at start_depth),
    // without recursion: every query descends through the whole depth of the tree, and a call per node
    // cost more than the node's own test. The upper child waits on a stack while the lower one's
    // subtree is walked, which keeps the pre-order.
    template <class Visit>
    void PreOrder(u64 start, u64 start_depth, Visit&& visit) const
    {
        if (!Live(start)) return;
        struct Waiting {
            u64 index;
            u64 depth;
        };
        Waiting waiting[64]; // one per level at most; a tree of 2^63 nodes is out of reach
        int count = 0;
        u64 i = start;
        u64 depth = start_depth;
        for (;;) {
            const Descend next = visit(m_nodes[i], depth);
            const u64 lower = 2 * i + 1;
            // The capacity is odd (2^b - 1), so the upper child is inside it whenever the lower one is.
            const bool inside = lower < m_capacity;
            const bool down = next.lower && inside && !IsEmpty(m_nodes[lower]);
            const bool up = next.upper && inside && !IsEmpty(m_nodes[lower + 1]);
            if (down) {
                if (up) waiting[count++] = {lower + 1, depth + 1};
                i = lower;
                ++depth;
            } else if (up) {
                i = lower + 1;
                ++depth;
            } else if (count > 0) {
                --count;
                i = waiting[count].index;
                depth = waiting[count].depth;
            } else {
                return;
            }
        }
    }

    struct Region {
        glm::vec2 min, max;
    };
    template <class Emit>
    void debug_lines(u64 i, u64 depth, Region region, Emit& emit) const;

    void build(node* points, u64 count, u64 index, u64 depth, bool parallel);
    void mark_empty(u64 index)
    {
        if (index < m_capacity) m_nodes[index].id = EMPTY_ID;
    }
    // A node of one point, below the capacity, whose children are empty.
    void place_leaf(u64 index, const node& point)
    {
        m_nodes[index] = point;
        mark_empty(2 * index + 1);
        mark_empty(2 * index + 2);
    }

    std::unique_ptr<node[]> m_nodes;
    u64 m_size = 0;
    u64 m_capacity = 0;
    u64 m_split_depth = 6;
    u64 m_generation = 0;
    struct BuildTasks; // the task group of this tree's builds
    std::unique_ptr<BuildTasks> m_tasks;
    // The order the last build left its points in; the next build starts from it.
    std::unique_ptr<KdTreeOrder> m_order;
};

template <class Emit>
void KdTree::DebugLines(Emit&& emit) const
{
    constexpr float E = 50000.0f;
    constexpr u32 FRAME = 0xFF00FFFFu;
    emit(glm::vec2(-E, -E), glm::vec2(E, -E), FRAME);
    emit(glm::vec2(E, -E), glm::vec2(E, E), FRAME);
    emit(glm::vec2(-E, E), glm::vec2(E, E), FRAME);
    emit(glm::vec2(-E, -E), glm::vec2(-E, E), FRAME);
    debug_lines(0, 0, Region{glm::vec2(-E, -E), glm::vec2(E, E)}, emit);
}

template <class Emit>
void KdTree::debug_lines(u64 i, u64 depth, Region region, Emit& emit) const
{
    if (i >= m_capacity || IsEmpty(m_nodes[i])) return;
    const node& n = m_nodes[i];
    const glm::vec2 p(n.x, n.y);
    const u64 children[2] = {2 * i + 1, 2 * i + 2};
    const u32 child_colours[2] = {0xFF0000FFu, 0xFF00FF00u};
    for (int c = 0; c < 2; ++c)
        if (children[c] < m_capacity && !IsEmpty(m_nodes[children[c]]))
            emit(p, glm::vec2(m_nodes[children[c]].x, m_nodes[children[c]].y), child_colours[c]);

    if (i == 0) {
        emit(glm::vec2(n.x, region.min.y), glm::vec2(n.x, region.max.y), 0xFFFFFF00u);
    } else {
        // This node's region is its parent's, cut at the parent's split: a left child (odd index) keeps
        // the part below the split, a right child the part above.
        const node& parent = m_nodes[(i - 1) / 2];
        const int axis = SplitAxis(depth - 1);
        if (i % 2 == 1) {
            region.max[axis] = Coord(parent, axis);
        } else {
            region.min[axis] = Coord(parent, axis);
        }
        if (depth % 2 == 1) {
            emit(glm::vec2(region.min.x, n.y), glm::vec2(region.max.x, n.y), 0xFF9080FAu);
        } else {
            emit(glm::vec2(n.x, region.min.y), glm::vec2(n.x, region.max.y), 0xFF00FFFFu);
        }
    }
    debug_lines(children[0], depth + 1, region, emit);
    debug_lines(children[1], depth + 1, region, emit);
}
