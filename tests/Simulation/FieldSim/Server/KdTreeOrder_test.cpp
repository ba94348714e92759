/*
 * Checks KdTreeOrder, which takes one point order through Remember and then rearranges later point
 * arrays in place through Reorder. Points whose ids the remembered order knows move to the front
 * in that order, and the rest follow in their input order. Only the latest Remember counts, and
 * within it only the first of equal or same-slot ids is known. IdsUnique and PlaceOf show what was
 * kept, and the last test checks that the result does not change with the thread count.
 */
#include "Simulation/FieldSim/Server/KdTreeOrder.h"

#include <gtest/gtest.h>

#include <vector>

#include <oneapi/tbb/global_control.h>

namespace {

using node = KdTree::node;

// Builds nodes whose x is id % 1000 and whose y is the index the point gets, so y still shows
// where each point started after a reorder; e.g. ids {3, 1} give (3, 0) and (1, 1).
std::vector<node> WithIds(const std::vector<u32>& ids)
{
    std::vector<node> points;
    for (u32 id : ids) points.push_back({static_cast<float>(id % 1000), static_cast<float>(points.size()), id});
    return points;
}

// The ids of the points and, to tell equal ids apart, where each stood in the input (its y).
std::vector<std::pair<u32, float>> Order(const std::vector<node>& points)
{
    std::vector<std::pair<u32, float>> order;
    for (const node& n : points) order.emplace_back(n.id, n.y);
    return order;
}

TEST(KdTreeOrder, KnownIdsComeFirstInTheRememberedOrderTheRestKeepTheirs)
{
    // Ids 0x00100005 and 0x00200005 share an index part (two versions of one entity slot).
    struct Case {
        const char* name;
        std::vector<u32> remembered;
        std::vector<u32> input;
        std::vector<std::pair<u32, float>> expected; // id, input position
    };
    // Worked case "one died, one is new": remembered {2, 3, 1}, input {7, 1, 2}. 2 (from place 2)
    // and 1 (from place 1) come first in remembered order, 3 is absent and skipped, and the
    // unknown 7 follows from place 0.
    const Case cases[] = {
        {"nothing remembered", {}, {3, 1, 2}, {{3, 0}, {1, 1}, {2, 2}}},
        {"same ids", {2, 3, 1}, {3, 1, 2}, {{2, 2}, {3, 0}, {1, 1}}},
        {"one died, one is new", {2, 3, 1}, {7, 1, 2}, {{2, 2}, {1, 1}, {7, 0}}},
        {"an id twice: the first takes its place", {4, 9}, {9, 4, 9}, {{4, 1}, {9, 0}, {9, 2}}},
        {"another version of a remembered slot is new", {0x00100005u, 8}, {8, 0x00200005u, 0x00100005u},
         {{0x00100005u, 2}, {8, 0}, {0x00200005u, 1}}},
        {"two remembered versions of one slot: only the first is known", {0x00100005u, 8, 0x00200005u},
         {0x00200005u, 8, 0x00100005u}, {{0x00100005u, 2}, {8, 1}, {0x00200005u, 0}}},
        {"empty input", {1, 2}, {}, {}},
        // Input that already stands in the remembered order, as a refill in that order gives it.
        {"in order, one gone, one new at the end", {2, 3, 1}, {2, 1, 7}, {{2, 0}, {1, 1}, {7, 2}}},
        {"in order but a new one among them", {2, 3, 1}, {2, 7, 1}, {{2, 0}, {1, 2}, {7, 1}}},
        {"rising but not in order", {2, 3, 1}, {3, 2, 1}, {{2, 1}, {3, 0}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTreeOrder order;
        const std::vector<node> remembered = WithIds(c.remembered);
        order.Remember(remembered.data(), remembered.size());
        std::vector<node> points = WithIds(c.input);
        order.Reorder(points.data(), points.size());
        EXPECT_EQ(Order(points), c.expected);
    }
}

TEST(KdTreeOrder, KnowsTheIdsOfTheLastOrderAndWhetherTheyCanBeWalked)
{
    struct Case {
        const char* name;
        std::vector<u32> remembered;
        bool unique;
    };
    const Case cases[] = {
        {"distinct ids", {4, 0x00100005u, 9}, true},
        {"one id twice", {4, 9, 4}, false},
        {"two versions of one slot", {0x00100005u, 4, 0x00200005u}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdTreeOrder order;
        const std::vector<node> remembered = WithIds(c.remembered);
        order.Remember(remembered.data(), remembered.size());
        EXPECT_EQ(order.IdsUnique(), c.unique);
        // The first remembered id sits at place 0 even when it recurs later or shares its slot, so
        // a later duplicate does not displace it.
        EXPECT_EQ(order.PlaceOf(c.remembered.front()), 0u);
        // 77 is remembered in no case, so it has no place.
        EXPECT_EQ(order.PlaceOf(77), KdTreeOrder::NONE);
    }
    // A slot forgotten since is no longer known, and another version of a known slot never was.
    KdTreeOrder order;
    const std::vector<node> first = WithIds({5, 0x00100006u});
    order.Remember(first.data(), first.size());
    const std::vector<node> second = WithIds({0x00100006u});
    order.Remember(second.data(), second.size());
    // The second Remember replaces the first, so 5 is no longer known, while 0x00100006 moves to
    // place 0.
    EXPECT_EQ(order.PlaceOf(5), KdTreeOrder::NONE);
    EXPECT_EQ(order.PlaceOf(0x00100006u), 0u);
    EXPECT_EQ(order.PlaceOf(0x00200006u), KdTreeOrder::NONE);
}

TEST(KdTreeOrder, OnlyTheLastRememberedOrderCounts)
{
    KdTreeOrder order;
    const std::vector<node> first = WithIds({5, 6, 7});
    order.Remember(first.data(), first.size());
    const std::vector<node> second = WithIds({7, 9});
    order.Remember(second.data(), second.size());
    EXPECT_EQ(order.Ids(), (std::vector<u32>{7, 9}));

    std::vector<node> points = WithIds({5, 9, 6, 7});
    order.Reorder(points.data(), points.size());
    // With only {7, 9} remembered, 7 (input place 3) and 9 (place 1) lead, then 5 and 6 keep their
    // input order from places 0 and 2.
    EXPECT_EQ(Order(points), (std::vector<std::pair<u32, float>>{{7, 3}, {9, 1}, {5, 0}, {6, 2}}));

    // Forgetting everything leaves any input as it is.
    order.Remember(nullptr, 0);
    order.Reorder(points.data(), points.size());
    EXPECT_EQ(Order(points), (std::vector<std::pair<u32, float>>{{7, 3}, {9, 1}, {5, 0}, {6, 2}}));
}

TEST(KdTreeOrderThreads, LargeReordersDoNotDependOnTheThreads)
{
    // 30,000 remembered ids in a scrambled order; the input lists them the other way round with every
    // seventh missing, every hundredth twice and new ids in between.
    std::vector<u32> remembered;
    // 7919 shares no factor with 30000, so this is a permutation of 0..29999.
    for (u32 i = 0; i < 30000; ++i) remembered.push_back((i * 7919u) % 30000u);
    std::vector<u32> input;
    // Counts down from 29999; ids 50000 + i lie above every remembered id and are therefore always
    // new.
    for (u32 i = 30000; i-- > 0;) {
        if (i % 7 == 0) continue;
        input.push_back(i);
        if (i % 100 == 0) input.push_back(i);
        if (i % 1000 == 0) input.push_back(50000 + i);
    }
    std::vector<std::pair<u32, float>> expected;
    {
        // The reference takes the first input position of each id below 30000, then every known id
        // in remembered order, then all other entries (new ids and repeats) in input order.
        std::vector<int> first(30000, -1);
        for (std::size_t k = 0; k < input.size(); ++k)
            if (input[k] < 30000 && first[input[k]] < 0) first[input[k]] = static_cast<int>(k);
        for (u32 id : remembered)
            if (first[id] >= 0) expected.emplace_back(id, static_cast<float>(first[id]));
        for (std::size_t k = 0; k < input.size(); ++k)
            if (input[k] >= 30000 || first[input[k]] != static_cast<int>(k)) expected.emplace_back(input[k], k);
    }
    // The same expected list must come out with parallelism capped at 1 and at 8; each
    // global_control holds until the end of its pass.
    for (std::size_t threads : {1, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        KdTreeOrder order;
        const std::vector<node> last = WithIds(remembered);
        order.Remember(last.data(), last.size());
        std::vector<node> points = WithIds(input);
        order.Reorder(points.data(), points.size());
        EXPECT_EQ(Order(points), expected);
    }
}

} // namespace
