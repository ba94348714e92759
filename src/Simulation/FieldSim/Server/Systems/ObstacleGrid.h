#pragma once
// The obstacles near each unit cell of the field, so that the obstacle avoidance finds an agent's
// candidates in one short list instead of two walks down the obstacle tree per agent and tick. Built
// from the map's obstacle tree, which never changes during a battle; rebuilt when the tree has.
//
// A list holds node indices of the tree in its pre-order, the order in which the tree's own walks
// meet them, so that a look-up that goes through a list in turn and keeps what the walk would have
// kept gets the walk's result.
#include <optional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"

class ObstacleGrid {
public:
    // Beyond this many cells (obstacles spread too far apart) the grid is not built.
    static constexpr u64 MAX_CELLS = u64{1} << 23;

    // Lists, in every cell, each live node of the tree that lies within reach of some point of the cell.
    void Build(const KdTree& tree, float reach);
    // Built from the tree as it is now.
    bool IsFor(const KdTree& tree) const { return m_built && m_generation == tree.Generation(); }

    // The nodes listed for the cell holding p, among them every node within reach of p (an empty list
    // away from all obstacles). Nothing when p is not finite or the grid was not built (obstacles too
    // far apart): then only the tree can answer.
    std::optional<std::span<const u32>> Near(glm::vec2 p) const;

private:
    bool m_built = false;
    bool m_usable = false;
    u64 m_generation = 0;
    i64 m_x0 = 0; // the corner of cell (0, 0)
    i64 m_y0 = 0;
    i64 m_width = 0;
    i64 m_height = 0;
    std::vector<u32> m_first; // per cell (x outer, y inner), where its list starts in m_nodes; one more at the end
    std::vector<u32> m_nodes;
};
