#include "Simulation/FieldSim/Server/KdTree.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <utility>

#include <imgui.h>

#include "Engine/Parallel.h"
#include "Renderer/LineRenderer.h"
#include "Simulation/FieldSim/Server/KdTreeMedian.h"
#include "Simulation/FieldSim/Server/KdTreeOrder.h"

struct KdTree::BuildTasks {
    parallel::TaskGroup group;
};

namespace {
u64 NextGeneration()
{
    static std::atomic<u64> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

u64 KdTree::CapacityFor(u64 size)
{
    const int bits = std::bit_width(size);
    return bits >= 64 ? ~u64{0} : (u64{1} << bits) - 1;
}

KdTree::KdTree(u64 size)
    : m_nodes(new node[CapacityFor(size)]()), m_size(size), m_capacity(CapacityFor(size)),
      m_tasks(std::make_unique<BuildTasks>()), m_order(std::make_unique<KdTreeOrder>())
{
    Clear();
}

KdTree::~KdTree() = default;

KdTree::KdTree(const KdTree& other)
    : m_nodes(new node[other.m_capacity]), m_size(other.m_size), m_capacity(other.m_capacity),
      m_split_depth(other.m_split_depth), m_tasks(std::make_unique<BuildTasks>()),
      m_order(std::make_unique<KdTreeOrder>(*other.m_order)), m_node_at(other.m_node_at), m_regions(other.m_regions),
      m_recorded(other.m_recorded)
{
    std::copy_n(other.m_nodes.get(), m_capacity, m_nodes.get());
    m_generation = NextGeneration();
}

KdTree& KdTree::operator=(const KdTree& other)
{
    if (this == &other) return *this;
    std::unique_ptr<node[]> nodes(new node[other.m_capacity]);
    std::copy_n(other.m_nodes.get(), other.m_capacity, nodes.get());
    m_nodes = std::move(nodes);
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    m_split_depth = other.m_split_depth;
    *m_order = *other.m_order;
    m_node_at = other.m_node_at;
    m_regions = other.m_regions;
    m_recorded = other.m_recorded;
    m_generation = NextGeneration();
    return *this;
}

KdTree::KdTree(KdTree&& other) noexcept
    : m_nodes(std::move(other.m_nodes)), m_size(other.m_size), m_capacity(other.m_capacity),
      m_split_depth(other.m_split_depth), m_tasks(std::make_unique<BuildTasks>()),
      m_order(std::make_unique<KdTreeOrder>(std::exchange(*other.m_order, {}))),
      m_node_at(std::move(other.m_node_at)), m_regions(std::move(other.m_regions)),
      m_recorded(std::exchange(other.m_recorded, false))
{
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
    m_node_at = std::move(other.m_node_at);
    m_regions = std::move(other.m_regions);
    m_recorded = std::exchange(other.m_recorded, false);
    other.m_size = 0;
    other.m_capacity = 0;
    m_generation = NextGeneration();
    other.m_generation = NextGeneration();
    return *this;
}

void KdTree::Clear()
{
    for (u64 i = 0; i < m_capacity; ++i) m_nodes[i].id = EMPTY_ID;
    m_recorded = false;
    m_generation = NextGeneration();
}

void KdTree::Build(node* points, u64 count)
{
    m_recorded = false;
    m_order->Reorder(points, count);
    m_node_at.resize(count);
    m_regions.resize(std::max<std::size_t>(m_regions.size(), std::min(m_capacity, CapacityFor(count))));
    m_build_base = points;
    constexpr float INF = std::numeric_limits<float>::infinity();
    try {
        build(points, count, 0, 0, true, Region{glm::vec2(-INF), glm::vec2(INF)}, true);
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
    m_order->Remember(points, count);
    m_recorded = true;
    m_generation = NextGeneration();
    m_points.clear();
}

void KdTree::build_thread(node* points, u64 count, u64 index, u64 depth)
{
    m_recorded = false;
    build(points, count, index, depth, true, Region{}, false);
}

void KdTree::build_serial(node* points, u64 count, u64 index, u64 depth)
{
    m_recorded = false;
    build(points, count, index, depth, false, Region{}, false);
}

void KdTree::build(node* points, u64 count, u64 index, u64 depth, bool parallel, const Region& region, bool record)
{
    if (index >= m_capacity) { // more points than the tree holds: these are left out
        if (record) std::fill_n(m_node_at.begin() + (points - m_build_base), count, NO_NODE);
        return;
    }
    if (count == 0) {
        m_nodes[index].id = EMPTY_ID;
        return;
    }
    const u64 m = count / 2;
    if (count > 1) {
        // The node still holds the last build's median here: with points filled in the last build's
        // order it is the pivot that leaves least to move.
        kdtree::SelectMedian(points, count, m, SplitAxis(depth), m_nodes[index].id);
    }
    m_nodes[index] = points[m];
    if (record) {
        m_node_at[static_cast<std::size_t>(points + m - m_build_base)] = static_cast<u32>(index);
        m_regions[index] = region;
    }
    if (count == 1) {
        mark_empty(2 * index + 1);
        mark_empty(2 * index + 2);
        return;
    }

    const int axis = SplitAxis(depth);
    Region lower = region;
    Region upper = region;
    lower.max[axis] = Coord(points[m], axis);
    upper.min[axis] = Coord(points[m], axis);
    node* const left = points;
    node* const right = points + m + 1;
    const u64 right_count = count - m - 1;
    if (parallel && depth < m_split_depth) {
        m_tasks->group.Run([=, this] { build(left, m, 2 * index + 1, depth + 1, true, lower, record); });
        m_tasks->group.Run([=, this] { build(right, right_count, 2 * index + 2, depth + 1, true, upper, record); });
        return;
    }
    build(left, m, 2 * index + 1, depth + 1, parallel, lower, record);
    build(right, right_count, 2 * index + 2, depth + 1, parallel, upper, record);
}

u64 KdTree::StartAround(u32 id, const Ball& ball) const
{
    if (!m_recorded) return 0;
    const u32 place = m_order->PlaceOf(id);
    if (place == KdTreeOrder::NONE) return 0;
    u64 i = m_node_at[place];
    if (i == NO_NODE) return 0;
    // A region that holds the ball this far inside its edges keeps every node outside the subtree
    // out of the query: the query's own bounds then decline the other sides, and an ancestor's point,
    // which lies on a split, is farther from the centre than the radius even after rounding.
    const float extent = std::max({std::abs(ball.low.x), std::abs(ball.low.y), std::abs(ball.high.x),
                                   std::abs(ball.high.y)});
    const float margin = (extent + (ball.high.x - ball.low.x)) * 0x1p-20f;
    while (i != 0) {
        const Region& r = m_regions[i];
        if (ball.low.x - margin > r.min.x && ball.low.y - margin > r.min.y && ball.high.x + margin < r.max.x &&
            ball.high.y + margin < r.max.y)
            break;
        i = (i - 1) / 2;
    }
    return i;
}

void KdTree::DrawStats()
{
    ImGui::Text("m_size %" PRIu64, m_size);
    ImGui::Text("m_capacity %" PRIu64, m_capacity);
    int depth = static_cast<int>(m_split_depth);
    if (ImGui::DragInt("m_split_depth", &depth, 1.0f, 0, 10, "%d") && depth >= 0 && depth <= 10)
        m_split_depth = static_cast<u64>(depth);
    ImGui::Text("Build jobs: %" PRIu64, GetJobCount());
    ImGui::Text("Memory: %" PRIu64 " KB", m_capacity * 12 / 1000);
}

void KdTree::DrawDebug(LineRenderer& lines) const
{
    DebugLines([&lines](glm::vec2 from, glm::vec2 to, u32 colour) {
        lines.AddLine(Line(LineVertex{glm::vec3(from, 0.0f), colour}, LineVertex{glm::vec3(to, 0.0f), colour}));
    });
}
