#pragma once
// The layouts a re-form starts from and the fronts it is sent to, for the benchmarks of the slot
// assignment behind division orders (Division_bench) and agent-mode orders (AgentOrders_bench). The
// soldiers stand one unit apart, as the game's formations do.
//   scattered_block         scattered over 120 × 120 onto a block 40 abreast (after a fight);
//   block_far               a block 40 abreast onto the same block 300 units ahead (a march);
//   block_turned            a block 40 abreast turned by a right angle about its centre (a wheel);
//   block_far_turned        300 units away and turned, 25 abreast;
//   scattered_line          scattered over 60 × 60 onto a line 150 abreast (spreading out);
//   rank_to_file            one rank into a single file beside its end;
//   file_turned             a single file into the same file turned by a right angle about its head;
//   column_to_rank          a column 2 abreast standing exactly on its slots into one rank 50 ahead;
//   block_to_file           a block 40 abreast into a single file beside it;
//   rank_to_column          one rank standing exactly on its slots into a column 2 abreast ahead;
//   nine_spots_to_rank_far  soldiers bunched on nine spots 20 apart onto a rank 1,000 units away;
//   block_to_rank_near      a block 40 abreast into one rank just ahead of it;
//   one_spot_to_rank_far    soldiers all on one spot onto a rank 800 units away;
//   one_spot_to_block       soldiers all on one spot onto a block 40 abreast nearby.
// Soldiers in formation stand up to 0.3 off their slots unless said to stand exactly on them.
#include <glm/vec2.hpp>

#include <random>
#include <vector>

#include "Engine/Segment.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

struct ReformLayout {
    const char* name;
    std::vector<glm::vec2> positions;
    Segment front;
};

namespace reform_layouts {

// The slots of `soldiers` in formation on `front`, each soldier up to `jitter` off its slot.
inline std::vector<glm::vec2> InFormation(int soldiers, const Segment& front, float jitter, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> off(-jitter, jitter);
    std::vector<glm::vec2> positions = Formation(front, soldiers, 1.0f).GetSlotPositions();
    if (jitter > 0.0f) {
        for (glm::vec2& p : positions) p += glm::vec2(off(rng), off(rng));
    }
    return positions;
}

// Spread evenly over a side × side square at the origin.
inline std::vector<glm::vec2> Scattered(int soldiers, float side, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> scatter(0.0f, side);
    std::vector<glm::vec2> positions(static_cast<std::size_t>(soldiers));
    for (glm::vec2& p : positions) p = {scatter(rng), scatter(rng)};
    return positions;
}

// The soldiers shared out in turn among nine spots on a 3 × 3 grid 20 apart.
inline std::vector<glm::vec2> NineSpots(int soldiers) {
    std::vector<glm::vec2> positions;
    for (int k = 0; k < soldiers; ++k) positions.push_back({float(k % 3) * 20.0f, float(k / 3 % 3) * 20.0f});
    return positions;
}

}  // namespace reform_layouts

inline std::vector<ReformLayout> ReformLayouts(int soldiers) {
    using namespace reform_layouts;
    const float n = float(soldiers);
    const Segment block({0, 0}, {40, 0});
    const Segment rank({0, 0}, {n, 0});
    const Segment file({0, 0}, {1, 0});
    const glm::vec2 c = Formation(block, soldiers, 1.0f).GetCenter();
    const auto turn = [c](glm::vec2 p) { return c + glm::vec2(-(p.y - c.y), p.x - c.x); };
    const std::vector<glm::vec2> one_spot(static_cast<std::size_t>(soldiers), glm::vec2(0, 0));
    return {
        {"scattered_block", Scattered(soldiers, 120.0f, 5), {{200, 40}, {240, 40}}},
        {"block_far", InFormation(soldiers, block, 0.3f, 7), block.Translated({0, -300})},
        {"block_turned", InFormation(soldiers, block, 0.3f, 9), {turn(block.a), turn(block.b)}},
        {"block_far_turned", InFormation(soldiers, block, 0.3f, 11), {{300, 150}, {300, 175}}},
        {"scattered_line", Scattered(soldiers, 60.0f, 13), {{-45, 100}, {105, 100}}},
        {"rank_to_file", InFormation(soldiers, rank, 0.3f, 21), {{-5, 0}, {-4, 0}}},
        {"file_turned", InFormation(soldiers, file, 0.3f, 22), {{0, 0}, {0, 1}}},
        {"column_to_rank", InFormation(soldiers, {{0, 0}, {2, 0}}, 0.0f, 23), {{-n / 2, -50}, {n / 2, -50}}},
        {"block_to_file", InFormation(soldiers, block, 0.3f, 24), {{60, 0}, {61, 0}}},
        {"rank_to_column", InFormation(soldiers, rank, 0.0f, 25), {{n / 2 - 1, -10}, {n / 2 + 1, -10}}},
        {"nine_spots_to_rank_far", NineSpots(soldiers), {{500, 1000}, {500 + n, 1000}}},
        {"block_to_rank_near", InFormation(soldiers, block, 0.3f, 26), {{20 - n / 2, -5}, {20 + n / 2, -5}}},
        {"one_spot_to_rank_far", one_spot, {{300, 800}, {300 + n, 800}}},
        {"one_spot_to_block", one_spot, {{100, 100}, {140, 100}}},
    };
}
