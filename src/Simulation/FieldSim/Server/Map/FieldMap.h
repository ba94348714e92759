#pragma once
// STUB until the battle map lands: the default field (1000 by 1000) without obstacles, so that the
// battle world and its tests can be built. Replaced wholesale by the map's own header.
#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/KdTree.h"

class FieldMap {
public:
    struct Size {
        i32 width;
        i32 height;
    };

    FieldMap() : m_obstacles(0) {}

    Size GetSize() const { return {m_width, m_height}; }
    KdTree& GetObstacleTree() { return m_obstacles; }
    const KdTree& GetObstacleTree() const { return m_obstacles; }

private:
    i32 m_width = 1000;
    i32 m_height = 1000;
    KdTree m_obstacles;
};
