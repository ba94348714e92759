/*
 * Fills the node array of the tree declared in the header. Build drops points with a non-finite
 * coordinate, restores the order the last build remembered, then splits recursively at medians:
 * node i takes the median and its halves go to 2i + 1 and 2i + 2. While depth is below
 * m_split_depth the two halves become tasks in this tree's own group, and Build waits for all of
 * them. Every change to the nodes takes a fresh number from one process-wide counter, so derived
 * data can tell whether it is stale.
 */
#include "Simulation/FieldSim/Server/KdTree.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <utility>

#include <imgui.h>

#include "Engine/Parallel.h"
#include "Renderer/LineRenderer.h"
#include "Simulation/FieldSim/Server/KdTreeMedian.h"
#include "Simulation/FieldSim/Server/KdTreeOrder.h"

// Each tree, copies included, owns its group, so Build's Wait joins only that tree's tasks.
struct KdTree::BuildTasks {
    parallel::TaskGroup group;
};

namespace {
// Starts at 1 and only ever grows, so no two trees or states share a number and the default 0 is
// never issued; relaxed order is enough because only uniqueness matters.
u64 NextGeneration()
{
    static std::atomic<u64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

u64 KdTree::CapacityFor(u64 size)
{
    // Example: size 1000000 has bit_width 20, giving 2^20 - 1 = 1048575 nodes; size 0 gives 0. A
    // 64-bit size takes all ones, since shifting by 64 is undefined.
    const int bits = std::bit_width(size);
    return bits >= 64 ? ~u64{0} : (u64{1} << bits) - 1;
}

KdTree::KdTree(u64 size)
    : m_nodes(new node[CapacityFor(size)]()), m_size(size), m_capacity(CapacityFor(size)),
      m_tasks(std::make_unique<BuildTasks>()), m_order(std::make_unique<KdTreeOrder>())
{
    // The value-initialised ids are 0, which does not read as empty, so every node is marked empty
    // here.
    Clear();
}

KdTree::~KdTree() = default;

KdTree::KdTree(const KdTree& other)
    : m_nodes(new node[other.m_capacity]), m_size(other.m_size), m_capacity(other.m_capacity),
      m_split_depth(other.m_split_depth), m_tasks(std::make_unique<BuildTasks>()),
      m_order(std::make_unique<KdTreeOrder>(*other.m_order))
{
    std::copy_n(other.m_nodes.get(), m_capacity, m_nodes.get());
    m_generation = NextGeneration();
}

KdTree& KdTree::operator=(const KdTree& other)
{
    if (this == &other) return *this;
    // The new array is filled before it replaces the old one, so a failed allocation leaves this
    // tree as it was.
    std::unique_ptr<node[]> nodes(new node[other.m_capacity]);
    std::copy_n(other.m_nodes.get(), other.m_capacity, nodes.get());
    m_nodes = std::move(nodes);
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    m_split_depth = other.m_split_depth;
    *m_order = *other.m_order;
    m_generation = NextGeneration();
    return *this;
}

KdTree::KdTree(KdTree&& other) noexcept
    : m_nodes(std::move(other.m_nodes)), m_size(other.m_size), m_capacity(other.m_capacity),
      m_split_depth(other.m_split_depth), m_tasks(std::make_unique<BuildTasks>()),
      m_order(std::make_unique<KdTreeOrder>(std::exchange(*other.m_order, {})))
{
    // The source keeps no array, and capacity 0 makes every index fail Live and makes Clear loop
    // zero times.
    other.m_size = 0;
    other.m_capacity = 0;
    m_generation = NextGeneration();
    other.m_generation = NextGeneration();
}

KdTree& KdTree::operator=(KdTree&& other) noexcept
{
    if (this == &other) return *this;
    m_nodes = std::move(other.m_nodes);
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    m_split_depth = other.m_split_depth;
    *m_order = std::exchange(*other.m_order, {});
    other.m_size = 0;
    other.m_capacity = 0;
    m_generation = NextGeneration();
    other.m_generation = NextGeneration();
    return *this;
}

void KdTree::Clear()
{
    for (u64 i = 0; i < m_capacity; ++i) m_nodes[i].id = EMPTY_ID;
    m_generation = NextGeneration();
}

void KdTree::Build(node* points, u64 count)
{
    // A NaN breaks the ordering the median selection relies on, and with it the answers for every
    // other point; an agent whose numbers broke (a NaN or infinite position) is left out instead.
    auto finite = [](const node& n) { return std::isfinite(n.x) && std::isfinite(n.y); };
    // A parallel check runs first; the partition runs only when some point fails it, moving the
    // finite ones to the front (not keeping their order).
    if (!parallel::AllOf(count, [&](std::size_t i) { return finite(points[i]); }))
        count = static_cast<u64>(std::partition(points, points + count, finite) - points);
    m_order->Reorder(points, count);
    try {
        build_thread(points, count, 0, 0);
    } catch (...) {
        // Never leave tasks running over the caller's points.
        m_tasks->group.Cancel();
        try {
            m_tasks->group.Wait();
        } catch (...) {
        }
        throw;
    }
    m_tasks->group.Wait(); // rethrows a task's exception; the group is reset either way
    // This comes after Wait because the tasks permute the points until then.
    m_order->Remember(points, count);
    m_generation = NextGeneration();
    // m_points is emptied even when the points came from elsewhere.
    m_points.clear();
}

void KdTree::build_thread(node* points, u64 count, u64 index, u64 depth)
{
    build(points, count, index, depth, true);
}

void KdTree::build_serial(node* points, u64 count, u64 index, u64 depth)
{
    build(points, count, index, depth, false);
}

void KdTree::build(node* points, u64 count, u64 index, u64 depth, bool parallel)
{
    if (index >= m_capacity) return; // more points than the tree holds: these are left out
    if (count == 0) {
        m_nodes[index].id = EMPTY_ID;
        return;
    }
    if (count == 1) {
        place_leaf(index, points[0]);
        return;
    }
    // Example: two points sorted on the axis give the node points[1], a leaf points[0] and an
    // empty right; three give the middle one with both neighbours as leaves.
    if (count <= kdtree::SORTED_RANGE) {
        // The last levels of every build: placed without a selection and the calls below it.
        kdtree::SortShort(points, count, SplitAxis(depth));
        m_nodes[index] = points[1];
        if (2 * index + 1 < m_capacity) place_leaf(2 * index + 1, points[0]);
        if (count == 3) {
            if (2 * index + 2 < m_capacity) place_leaf(2 * index + 2, points[2]);
        } else {
            mark_empty(2 * index + 2);
        }
        return;
    }
    // Example: 7 points split 3 left, median, 3 right; 8 points split 4, median, 3.
    const u64 m = count / 2;
    // The node still holds the last build's median here: with points filled in the last build's
    // order it is the pivot that leaves least to move.
    kdtree::SelectMedian(points, count, m, SplitAxis(depth), m_nodes[index].id);
    m_nodes[index] = points[m];

    node* const left = points;
    node* const right = points + m + 1;
    const u64 right_count = count - m - 1;
    // The tasks copy the pointers and indices, and this call returns without waiting. With split
    // depth 6, depths 0 to 5 spawn 2 + 4 + … + 64 = 126 tasks, the 2^7 - 2 that GetJobCount
    // reports.
    if (parallel && depth < m_split_depth) {
        m_tasks->group.Run([=, this] { build(left, m, 2 * index + 1, depth + 1, true); });
        m_tasks->group.Run([=, this] { build(right, right_count, 2 * index + 2, depth + 1, true); });
        return;
    }
    build(left, m, 2 * index + 1, depth + 1, parallel);
    build(right, right_count, 2 * index + 2, depth + 1, parallel);
}

void KdTree::DrawStats()
{
    ImGui::Text("m_size %" PRIu64, m_size);
    ImGui::Text("m_capacity %" PRIu64, m_capacity);
    int depth = static_cast<int>(m_split_depth);
    // An edit is kept only while it stays within 0 to 10.
    if (ImGui::DragInt("m_split_depth", &depth, 1.0f, 0, 10, "%d") && depth >= 0 && depth <= 10)
        m_split_depth = static_cast<u64>(depth);
    ImGui::Text("Build jobs: %" PRIu64, GetJobCount());
    // Each node takes 12 bytes (two floats and a u32): 1048575 nodes show 12582 KB.
    ImGui::Text("Memory: %" PRIu64 " KB", m_capacity * 12 / 1000);
}

void KdTree::DrawDebug(LineRenderer& lines) const
{
    // Each line is placed flat at z = 0.
    DebugLines([&lines](glm::vec2 from, glm::vec2 to, u32 colour) {
        lines.AddLine(Line(LineVertex{glm::vec3(from, 0.0f), colour}, LineVertex{glm::vec3(to, 0.0f), colour}));
    });
}
