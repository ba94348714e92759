#pragma once
// Boxes around where the soldiers of the agents tree stand: one per division, one per team for the
// soldiers of no division. Built from the tree's own nodes, once per build of the tree and only when
// asked, they tell how near any other team's soldier in the tree can come to a box or a point: a look
// for an enemy within some reach of a division's soldiers that the boxes keep out of reach finds
// nobody, and need not walk the tree from each soldier. Most of the army AI's looks are such.
//
// Boxes are built on the calling thread and its workers, and only read afterwards: the first ask after
// a build of the tree comes from one thread, outside the parallel loops (Update does that ask); once
// built, they may be asked from any number of threads.
#include <limits>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "ECS/Registry.h"
#include "Engine/Types.h"

class KdTree;

class SoldierBoxes {
public:
    // An axis-aligned box of points; empty until the first Add. A coordinate that is not a number is
    // never taken in: the tree leaves such points out, and a search from one finds nothing.
    struct Box {
        glm::vec2 low{std::numeric_limits<float>::infinity()};
        glm::vec2 high{-std::numeric_limits<float>::infinity()};

        void Add(glm::vec2 p);
        void Add(const Box& other); // an empty one adds nothing
        bool IsEmpty() const { return !(low.x <= high.x && low.y <= high.y); }
        // Squared distance between the nearest points of the two boxes (0 where they touch or overlap).
        float GapSquared(const Box& other) const;
    };

    // Makes the boxes those of every soldier in `agents` as it stands now, each by his team and
    // division as the registry holds them; nothing to do when they already are (the same build of it).
    void Update(const ecs::registry& reg, const KdTree& agents);

    // The boxes of the soldiers of other teams than `team` that come within `reach` of `box`, a little
    // farther to spare rounding, into `out` (emptied first). A soldier of those teams within reach of a
    // point of `box` stands inside one of them. Asks Update first.
    void EnemiesNear(const ecs::registry& reg, const KdTree& agents, i32 team, const Box& box, float reach,
                     std::vector<Box>& out);

    // A distance no point of `boxes` comes nearer to `p` than, a little short so that a search's own
    // rounding never reaches under it (infinity for none).
    static float Clearance(const std::vector<Box>& boxes, glm::vec2 p);

private:
    // The soldiers of one division, or of one team's soldiers of no division. A group whose soldiers
    // belong to more than one team (which no battle makes) counts as every team's enemy.
    struct Group {
        bool taken = false; // holds a soldier
        bool mixed = false;
        i32 team = 0;
        Box box;
        void Take(i32 soldier_team, glm::vec2 p);
        void Take(const Group& other);
    };
    // Soldiers whose Team::division is null or no Division: grouped by that entity and their team.
    using RestKey = std::pair<u32, i32>;
    // The groups of one block of tree nodes, built by one worker.
    struct Block {
        std::vector<Group> divisions;                // by the division's place in the Division storage
        std::vector<std::pair<RestKey, Group>> rest; // the others
        Group teamless;                              // nodes of entities without a team: everyone's enemy
    };
    void Build(const ecs::registry& reg, const KdTree& agents);
    void BuildBlock(const ecs::registry& reg, const KdTree& agents, std::size_t first, std::size_t last,
                    Block& block) const;
    void Merge();

    std::vector<Block> m_blocks;
    std::vector<Group> m_groups;     // merged, sorted by team, the mixed ones first
    std::vector<Group> m_teams;      // per team (and one for the mixed), the union of its groups
    std::vector<std::size_t> m_ends; // per entry of m_teams, the end of its groups in m_groups
    u64 m_generation = 0;            // the tree's generation these boxes were built from
    bool m_built = false;
};
