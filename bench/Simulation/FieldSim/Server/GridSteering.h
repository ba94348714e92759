#pragma once
// A bare grid-steering pass: what a lean crowd step does for every soldier, with none of the game's
// rules. Soldiers are hashed into unit cells; then, in parallel, each one arrives at its goal (the
// game's Arrive), is pushed apart from the neighbours within the collision radius found in its 3 x 3
// cells (the game's spring-damper response), and is integrated one tick (the game's integration).
//
// The tick benchmark runs it over the soldiers of its own battle as a yardstick for the whole tick,
// which does much more: task stacks, enemy searches, obstacles, two trees, damage, divisions.
#include <atomic>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "Simulation/FieldSim/Server/Components.h"

class GridSteering {
public:
    struct Soldier {
        glm::vec2 position;
        glm::vec2 goal;
        component::physics body;
        float radius;
        float max_speed;
        float slowing_distance;
    };

    explicit GridSteering(std::vector<Soldier> soldiers);

    // One pass over every soldier: hash, steer, integrate by dt. Runs on the scheduler's workers.
    void Step(float dt);

    const std::vector<Soldier>& Soldiers() const { return m_soldiers; }

private:
    static constexpr float COLLISION_RADIUS = 0.6f; // the game's collision query radius
    static constexpr u32 BUCKET_BITS = 17;

    u32 BucketOf(glm::ivec2 cell) const;

    std::vector<Soldier> m_soldiers;
    std::vector<glm::ivec2> m_cell;     // per soldier
    std::unique_ptr<std::atomic<u32>[]> m_count; // per bucket, then its write cursor
    std::vector<u32> m_start;           // per bucket, one more at the end
    std::vector<u32> m_order;           // soldiers, bucket after bucket
    std::vector<glm::vec2> m_force;     // per soldier, this pass
};
