#pragma once
// Point sets and reference answers for the KdTree tests.
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/KdTree.h"

namespace kdtest {

using node = KdTree::node;

inline std::vector<u32> Ids(std::vector<node> nodes)
{
    std::vector<u32> ids;
    for (const node& n : nodes) ids.push_back(n.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline std::vector<u32> Query(const KdTree& tree, glm::vec2 c, float r)
{
    std::vector<node> found;
    tree.QueryRadius(c, r, [&](const node& n) { found.push_back(n); });
    return Ids(found);
}

// The points a query must report: every stored point strictly inside the radius, by the same float test.
inline std::vector<u32> BruteForce(const std::vector<node>& points, glm::vec2 c, float r)
{
    std::vector<node> found;
    for (const node& n : points)
        if ((c.y - n.y) * (c.y - n.y) + (c.x - n.x) * (c.x - n.x) < r * r) found.push_back(n);
    return Ids(found);
}

inline void BuildFrom(KdTree& tree, std::vector<node> points)
{
    tree.m_points = std::move(points);
    tree.Build(tree.m_points.data(), tree.m_points.size());
}

inline bool SameNodes(const KdTree& a, const KdTree& b)
{
    return a.GetCapacity() == b.GetCapacity() &&
           std::memcmp(a.Nodes().data(), b.Nodes().data(), a.Nodes().size_bytes()) == 0;
}

// Random point sets that stress the comparisons: duplicates, shared x or y, negatives, integer grids on
// which many points lie exactly on the query radius.
inline std::vector<node> MakePoints(int kind, u32 n, std::mt19937& rng)
{
    std::vector<node> pts;
    std::uniform_real_distribution<float> wide(-50.0f, 50.0f);
    std::uniform_int_distribution<int> small(-4, 4);
    for (u32 i = 0; i < n; ++i) {
        switch (kind) {
        case 0: pts.push_back({wide(rng), wide(rng), i}); break;                          // uniform
        case 1: pts.push_back({float(small(rng)), float(small(rng)), i}); break;          // grid, many duplicates
        case 2: pts.push_back({1.5f, wide(rng), i}); break;                               // all on one x
        case 3: pts.push_back({float(small(rng)) * 0.5f, wide(rng) * 0.01f, i}); break;   // few x, clustered y
        default: pts.push_back({0.0f, 0.0f, i}); break;                                   // all coincident
        }
    }
    return pts;
}

} // namespace kdtest
