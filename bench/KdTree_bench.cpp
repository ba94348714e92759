// KdTree against nanoflann on the battle's workload: a rebuild over every agent and a 0.6 radius query
// around each of them. Arguments: /<points>/<layout>, layout 0 = uniform, 1 = formations (dense blocks).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include <nanoflann.hpp>

#include "Simulation/FieldSim/Server/KdTree.h"

namespace {

using node = KdTree::node;

// Uniform: one point per square unit. Formations: blocks of 20 x 10 soldiers 0.8 apart with a little
// jitter, scattered over a field of the same total area.
std::vector<node> MakePoints(u32 n, int layout)
{
    // Both trees get the same points for a given argument pair, because every call seeds the
    // generator with the same value of 42.
    std::mt19937 rng(42);
    // The uniform layout places one point per square unit. For example, n = 10000 gives side 100,
    // so points fall in [0, 100) on both axes.
    const float side = std::sqrt(static_cast<float>(n));
    std::uniform_real_distribution<float> field(0.0f, side);
    std::uniform_real_distribution<float> jitter(-0.05f, 0.05f);
    std::vector<node> points;
    points.reserve(n);
    // The loop stops at exactly n points. The inner loops also check the size, so a formations
    // block at the end can be cut short. At 200 soldiers per block, n = 10000 makes 50 whole
    // blocks.
    while (points.size() < n) {
        if (layout == 0) {
            // The third member is the point's index in the vector.
            points.push_back({field(rng), field(rng), static_cast<u32>(points.size())});
            continue;
        }
        // A block's origin is drawn from the same field as the uniform points. Blocks can
        // therefore overlap, and they can reach up to 15.2 units (19 × 0.8) past side in x and 7.2
        // units past it in y.
        const float ox = field(rng), oy = field(rng);
        for (int row = 0; row < 10 && points.size() < n; ++row)
            for (int col = 0; col < 20 && points.size() < n; ++col)
                points.push_back({ox + col * 0.8f + jitter(rng), oy + row * 0.8f + jitter(rng),
                                  static_cast<u32>(points.size())});
    }
    return points;
}

const char* LayoutName(int layout) { return layout == 0 ? "uniform" : "formations"; }

// This is the adaptor nanoflann reads points through. It holds a reference, so the points vector
// must outlive any tree built on it.
struct Cloud {
    const std::vector<node>& points;
    size_t kdtree_get_point_count() const { return points.size(); }
    // dim 0 is x and any other dim is y, which fits the tree's two dimensions.
    float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? points[i].x : points[i].y; }
    template <class Box>
    bool kdtree_get_bbox(Box&) const { return false; }
};
using FlannTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 2, u32>;

// Counts matches; nanoflann compares squared distances strictly, like QueryRadius.
struct CountingResult {
    // The threshold is the squared radius, since L2_Simple_Adaptor measures squared distances.
    float radius_sq;
    size_t count = 0;
    size_t size() const { return count; }
    // Reporting the result as always full makes nanoflann prune with worstDist from the first
    // node.
    bool full() const { return true; }
    float worstDist() const { return radius_sq; }
    // Returning true keeps the search going, so every point inside the radius is counted.
    bool addPoint(float, u32)
    {
        ++count;
        return true;
    }
};

constexpr float RADIUS = 0.6f;

void BM_KdTreeBuild(benchmark::State& state)
{
    const auto points = MakePoints(static_cast<u32>(state.range(0)), static_cast<int>(state.range(1)));
    KdTree tree(points.size());
    for (auto _ : state) {
        // The copy sits inside the timed loop, so the KdTree build row pays for the refill while
        // the nanoflann build row does not.
        tree.m_points.assign(points.begin(), points.end()); // the owner refills the buffer every tick
        tree.Build(tree.m_points.data(), tree.m_points.size());
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    state.SetLabel(LayoutName(static_cast<int>(state.range(1))));
}

void BM_NanoflannBuild(benchmark::State& state)
{
    const auto points = MakePoints(static_cast<u32>(state.range(0)), static_cast<int>(state.range(1)));
    const Cloud cloud{points};
    FlannTree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    for (auto _ : state) {
        tree.buildIndex();
        benchmark::ClobberMemory();
    }
    state.SetLabel(LayoutName(static_cast<int>(state.range(1))));
}

void BM_KdTreeQuery(benchmark::State& state)
{
    const auto points = MakePoints(static_cast<u32>(state.range(0)), static_cast<int>(state.range(1)));
    KdTree tree(points.size());
    tree.m_points.assign(points.begin(), points.end());
    tree.Build(tree.m_points.data(), tree.m_points.size());
    size_t found = 0;
    for (auto _ : state) {
        for (const node& p : points) tree.QueryRadius({p.x, p.y}, RADIUS, [&](const node&) { ++found; });
        benchmark::DoNotOptimize(found);
    }
    // found accumulates across all iterations, so it is divided by iterations × points. Each query
    // point lies at distance 0 from itself, so it counts as its own match.
    state.counters["matches/query"] = static_cast<double>(found) / (static_cast<double>(state.iterations()) * points.size());
    state.SetLabel(LayoutName(static_cast<int>(state.range(1))));
}

void BM_NanoflannQuery(benchmark::State& state)
{
    const auto points = MakePoints(static_cast<u32>(state.range(0)), static_cast<int>(state.range(1)));
    const Cloud cloud{points};
    FlannTree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    // An eps of 0 keeps the search exact, and false skips sorting the results, which
    // CountingResult does not store anyway.
    const nanoflann::SearchParams params(32, 0.0f, false);
    size_t found = 0;
    for (auto _ : state) {
        for (const node& p : points) {
            CountingResult result{RADIUS * RADIUS};
            const float q[2] = {p.x, p.y};
            // The return value is result.size(), which is the match count for this query.
            found += tree.radiusSearchCustomCallback(q, result, params);
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches/query"] = static_cast<double>(found) / (static_cast<double>(state.iterations()) * points.size());
    state.SetLabel(LayoutName(static_cast<int>(state.range(1))));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Each benchmark gets four argument pairs: 10000 and 100000 points in each of the two layouts.
    for (int layout : {0, 1})
        for (int n : {10000, 100000}) b->Args({n, layout});
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

// Only this row reports wall-clock time, while the other three report CPU time, so compare the
// builds with that in mind.
BENCHMARK(BM_KdTreeBuild)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_NanoflannBuild)->Apply(Sizes);
BENCHMARK(BM_KdTreeQuery)->Apply(Sizes);
BENCHMARK(BM_NanoflannQuery)->Apply(Sizes);
