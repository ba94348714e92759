#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"

namespace {

// Walkers on a grid of `cols` columns, one unit apart, in shuffled order.
std::vector<glm::vec2> ShuffledGrid(std::size_t n, std::size_t cols, std::mt19937& rng) {
    std::vector<glm::vec2> points;
    for (std::size_t k = 0; k < n; ++k) points.push_back({static_cast<float>(k % cols), static_cast<float>(k / cols)});
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

// Where the places are an image of the walkers under a shift and a stretch along the axes (the maps
// the prices are made for), the prices alone must make each walker's cheapest place its own image:
// the bidding then has next to nothing left to do. A price that misses the shift sends the whole
// crowd towards the near edge; one that misses the stretch sends the walkers at the edges inwards.
TEST(StartPrices, MakeEachWalkersImageItsCheapestPlace) {
    struct Case {
        const char* name;
        glm::vec2 stretch;
        glm::vec2 shift;
    } cases[] = {
        {"a march 300 units ahead", {1, 1}, {0, -300}},
        {"a march far along the diagonal", {1, 1}, {420, 380}},
        {"a block drawn out into a long rank", {3, 0.25f}, {-20, 100}},
        {"a block packed into a deeper one", {0.5f, 2}, {150, 0}},
    };
    std::mt19937 rng(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = 96;
        const std::vector<glm::vec2> walkers = ShuffledGrid(n, 12, rng);
        std::vector<glm::vec2> places;
        for (const glm::vec2 w : walkers) places.push_back(w * c.stretch + c.shift);

        const std::vector<i64> prices = StartPrices(walkers, places);

        ASSERT_EQ(prices.size(), n);
        int misplaced = 0;
        for (std::size_t r = 0; r < n; ++r) {
            std::size_t cheapest = 0;
            i64 least = std::numeric_limits<i64>::max();
            for (std::size_t q = 0; q < n; ++q) {
                const i64 reduced = DistanceCost(walkers[r], places[q]) - prices[q];
                if (reduced < least) {
                    least = reduced;
                    cheapest = q;
                }
            }
            misplaced += cheapest != r;
        }
        EXPECT_EQ(misplaced, 0);
    }
}

// No warm start where none can be made; finite prices wherever the counts match, even for a crowd
// with no spread at all or a single rank of places.
TEST(StartPrices, GiveNoneOnlyWhereNoneCanBeMade) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<glm::vec2> from;
        std::vector<glm::vec2> to;
        bool priced;
    } cases[] = {
        {"nobody", {}, {}, false},
        {"one walker", {{1, 2}}, {{3, 4}}, false},
        {"counts differ", {{0, 0}, {1, 0}, {2, 0}}, {{0, 5}, {1, 5}}, false},
        {"a walker at NaN", {{0, 0}, {nan, 1}}, {{0, 5}, {1, 5}}, false},
        {"a place at infinity", {{0, 0}, {1, 1}}, {{0, 5}, {inf, 5}}, false},
        {"everyone on one spot", {{7, 7}, {7, 7}, {7, 7}}, {{0, 5}, {1, 5}, {0, 6}}, true},
        {"places in one rank", {{0, 0}, {3, 4}, {9, 1}}, {{0, 5}, {1, 5}, {2, 5}}, true},
        {"both on one spot", {{7, 7}, {7, 7}}, {{1, 1}, {1, 1}}, true},
        {"two walkers", {{0, 0}, {1, 0}}, {{0, 5}, {1, 5}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<i64> prices = StartPrices(c.from, c.to);
        EXPECT_EQ(prices.size(), c.priced ? c.to.size() : 0u);
    }
}

}  // namespace
