#include "Simulation/FieldSim/Server/Entities/Division/Formations/FrontOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

TEST(WaysCross, OnlyWaysThatPassThroughEachOtherCross) {
    const struct Case {
        const char* name;
        glm::vec2 p, q, r, s;
        bool cross;
    } cases[] = {
        {"an X", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true},
        {"one ending on the other", {0, 0}, {4, 0}, {2, 3}, {2, 0}, false},
        {"sharing an end", {0, 0}, {4, 0}, {4, 0}, {6, 3}, false},
        {"from one spot", {1, 1}, {4, 0}, {1, 1}, {0, 4}, false},
        {"along one line, overlapping", {0, 0}, {4, 0}, {2, 0}, {6, 0}, false},
        {"side by side", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false},
        {"the one's line crossing the other beyond its end", {0, 0}, {4, 4}, {5, 0}, {3, 2.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaysCross(c.p, c.q, c.r, c.s), c.cross);
        EXPECT_EQ(WaysCross(c.r, c.s, c.p, c.q), c.cross) << "the other way round";
        EXPECT_EQ(WaysCross(c.q, c.p, c.s, c.r), c.cross) << "walked backwards";
    }
}

// The middles of pieces of `widths` laid end to end from `start` along `dir` in `order`, by item.
std::vector<glm::vec2> Middles(glm::vec2 start, glm::vec2 dir, const std::vector<float>& widths, const std::vector<std::size_t>& order) {
    std::vector<glm::vec2> middles(widths.size());
    glm::vec2 a = start;
    for (const std::size_t i : order) {
        const glm::vec2 b = a + dir * widths[i];
        middles[i] = (a + b) * 0.5f;
        a = b;
    }
    return middles;
}

bool IsOrderOfAll(std::vector<std::size_t> order, std::size_t n) {
    std::sort(order.begin(), order.end());
    std::vector<std::size_t> all(n);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return order == all;
}

// Where the centres leave no choice the order is theirs; where no way can cross another, the preferred
// one stands.
TEST(UncrossedOrder, FollowsTheCentresWhereTheyDecideAndThePreferredOrderElsewhere) {
    const struct Case {
        const char* name;
        std::vector<glm::vec2> centres;
        std::vector<float> widths;
        std::vector<std::size_t> preferred, order;
    } cases[] = {
        {"on the front's line", {{3, 0}, {9, 0}, {1, 0}}, {2, 2, 2}, {2, 0, 1}, {2, 0, 1}},
        {"on one spot", {{5, 5}, {5, 5}, {5, 5}}, {2, 4, 1}, {1, 2, 0}, {1, 2, 0}},
        {"level with each other", {{5, 3}, {1, 3}, {9, 3}}, {2, 2, 2}, {0, 1, 2}, {1, 0, 2}},
        {"level on either side of the line", {{5, -3}, {1, 3}, {9, -3}}, {2, 2, 2}, {2, 0, 1}, {1, 0, 2}},
        {"one far behind the start, one near the line: either order, the preferred",
         {{-40, 30}, {6, 1}},
         {10, 10},
         {1, 0},
         {1, 0}},
        {"one far behind the start, one near the line ahead: the preferred order crosses",
         {{-40, 30}, {20, 1}},
         {10, 10},
         {1, 0},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UncrossedOrder({0, 0}, {1, 0}, c.widths, c.centres, c.preferred), c.order);
    }
}

// Over random groups, many standing level with each other, on the front's line or on one spot, with
// pieces of no width among them, and any preferred order: every item once, and no two ways cross. On
// a grid, where a way may run exactly through another's centre or along another way: the fronts run
// along the axes, so that the pieces are laid without rounding and a way that only touches another
// stays touching (slanting fronts get centres off any grid in PackDivisionSegments' tests).
TEST(UncrossedOrder, GivesEveryItemAPlaceWhereNoTwoWaysCross) {
    const glm::vec2 headings[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> count(1, 12), grid(-4, 4), width(0, 6), heading(0, 3);
    for (int trial = 0; trial < 4000; ++trial) {
        const std::size_t n = std::size_t(count(rng));
        const glm::vec2 dir = headings[heading(rng)];
        const glm::vec2 start{10.0f * float(grid(rng)), 10.0f * float(grid(rng))};
        std::vector<glm::vec2> centres;
        std::vector<float> widths;
        for (std::size_t i = 0; i < n; ++i) {
            centres.push_back({10.0f * float(grid(rng)), 10.0f * float(grid(rng))});
            widths.push_back(3.0f * float(width(rng)));
        }
        std::vector<std::size_t> preferred(n);
        std::iota(preferred.begin(), preferred.end(), std::size_t{0});
        std::shuffle(preferred.begin(), preferred.end(), rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial);

        const std::vector<std::size_t> order = UncrossedOrder(start, dir, widths, centres, preferred);
        ASSERT_TRUE(IsOrderOfAll(order, n));
        const std::vector<glm::vec2> middles = Middles(start, dir, widths, order);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                ASSERT_FALSE(WaysCross(centres[i], middles[i], centres[j], middles[j])) << "items " << i << " and " << j;
    }
}

TEST(UncrossedOrder, PlacesEveryItemWhateverItsCentre) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<glm::vec2> centres = {{nan, 1}, {2, inf}, {-inf, nan}, {3, 4}};
    const std::vector<float> widths = {1, 2, 3, 4};
    const std::vector<std::size_t> preferred = {3, 1, 0, 2};
    EXPECT_TRUE(IsOrderOfAll(UncrossedOrder({0, 0}, {1, 0}, widths, centres, preferred), 4));
}

}  // namespace
