/*
 * Tests how a view over components walks entities. It leads with its smallest storage, and a tie
 * goes to the first type listed. It walks that storage from the last inserted element to the first
 * and keeps only entities that have every other listed type and none of the excluded ones. The
 * tests also remove components in mid-walk, call each with and without the entity argument, read
 * through a const view, and check a storage's own order and index.
 */
#include "ECS/View.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ECS/Registry.h"

namespace {

struct A {
    int v = 0;
};
struct B {
    int v = 0;
};
struct C {};

// Records entity indices in the order the view or storage yields them.
std::vector<u32> Walk(const auto& view)
{
    std::vector<u32> out;
    for (const ecs::entity e : view) out.push_back(ecs::to_index(e));
    return out;
}

// Entities 0..5; A on all of them, B on 4, 2, 0 (in that insertion order), C on 2.
struct ViewFixture : ::testing::Test {
    ecs::registry reg;
    std::vector<ecs::entity> es;
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i) {
            es.push_back(reg.create());
            reg.emplace<A>(es.back(), i);
        }
        for (int i : {4, 2, 0}) reg.emplace<B>(es[i], 10 * i);
        reg.emplace<C>(es[2]);
    }
};

TEST_F(ViewFixture, WalksTheSmallestStorageFromItsLastElement)
{
    struct Case {
        const char* name;
        std::vector<u32> order;
        std::vector<u32> got;
    };
    const Case cases[] = {
        {"A alone: insertion order reversed", {5, 4, 3, 2, 1, 0}, Walk(reg.view<A>())},
        {"A,B led by B", {0, 2, 4}, Walk(reg.view<A, B>())},
        {"B,A led by B", {0, 2, 4}, Walk(reg.view<B, A>())},
        {"A,B without C", {0, 4}, Walk(reg.view<A, B>(ecs::exclude<C>))},
        {"A without B", {5, 3, 1}, Walk(reg.view<A>(ecs::exclude<B>))},
        {"A without B or C", {5, 3, 1}, Walk(reg.view<A>(ecs::exclude<B, C>))},
        {"C,A led by C", {2}, Walk(reg.view<C, A>())},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.order) << c.name;
}

TEST_F(ViewFixture, TieGoesToTheFirstListedStorage)
{
    ecs::registry r;
    // X and Y hold the same entities in opposite insertion orders: the walk reveals which one leads.
    std::vector<ecs::entity> e{r.create(), r.create(), r.create()};
    for (int i : {0, 1, 2}) r.emplace<A>(e[i]);
    for (int i : {2, 1, 0}) r.emplace<B>(e[i]);
    // A and B hold three entities each, so the first listed leads: A walks its insertion order 0,
    // 1, 2 backwards, and B walks 2, 1, 0 backwards.
    EXPECT_EQ((Walk(r.view<A, B>())), (std::vector<u32>{2, 1, 0}));
    EXPECT_EQ((Walk(r.view<B, A>())), (std::vector<u32>{0, 1, 2}));
    // The leading storage's element 0 is its first inserted entity, e[2] for B.
    EXPECT_EQ((r.view<B, A>().leading()[0]), e[2]);
}

TEST_F(ViewFixture, RemovingTheVisitedElementVisitsEveryOtherOnce)
{
    for (int mode = 0; mode < 2; ++mode) {
        if (mode > 0) {
            // The second mode starts again from a fresh registry and rebuilds the fixture's
            // entities.
            reg = ecs::registry{};
            es.clear();
            SetUp();
        }
        std::vector<u32> seen;
        auto view = reg.view<A>();
        // Mode 0 removes every visited entity's A inside each; mode 1 removes only even ones
        // during a range-for. Both must still visit all six entities exactly once.
        if (mode == 0) {
            view.each([&](ecs::entity e, A&) {
                seen.push_back(ecs::to_index(e));
                reg.remove<A>(e);
            });
        } else {
            for (const ecs::entity e : view) {
                seen.push_back(ecs::to_index(e));
                if (ecs::to_index(e) % 2 == 0) reg.remove<A>(e);
            }
        }
        std::vector<u32> sorted = seen;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<u32>{0, 1, 2, 3, 4, 5})) << "mode " << mode;
        // Mode 0 removes all six As; mode 1 removes those of 0, 2 and 4, leaving 3.
        EXPECT_EQ(reg.storage<A>().size(), mode == 0 ? 0u : 3u);
    }
}

TEST_F(ViewFixture, RemovingAnotherListedComponentDuringTheWalk)
{
    std::vector<u32> seen;
    reg.view<A, B>().each([&](ecs::entity e, A&, B&) {
        seen.push_back(ecs::to_index(e));
        // The leading storage shrinks while it is walked, and every entity in it must still be
        // visited once, in order.
        reg.remove<B>(e); // B leads this view
    });
    EXPECT_EQ(seen, (std::vector<u32>{0, 2, 4}));
    EXPECT_TRUE(reg.storage<B>().empty());
}

TEST_F(ViewFixture, EachWithAndWithoutEntityAndViewReads)
{
    int sum = 0;
    reg.view<A, B>().each([&](A& a, const B& b) {
        a.v += 100;
        sum += b.v;
    });
    // Sum of B values 0 + 20 + 40 = 60; es[4]'s A goes from 4 to 104.
    EXPECT_EQ(sum, 60);
    EXPECT_EQ(reg.get<A>(es[4]).v, 104);
    EXPECT_EQ(reg.get<A>(es[5]).v, 5); // not in the view

    const ecs::registry& cr = reg;
    auto view = cr.view<A, B>(ecs::exclude<C>);
    // size_hint is the leading storage's size, 3 for B, not the 2 entities that pass the exclude.
    EXPECT_EQ(view.size_hint(), 3u);
    EXPECT_TRUE(view.contains(es[0]));
    EXPECT_FALSE(view.contains(es[2])); // excluded
    EXPECT_FALSE(view.contains(es[1])); // no B
    EXPECT_FALSE(view.contains(ecs::null));
    EXPECT_EQ(view.get<B>(es[4]).v, 40);
    auto [a, b] = view.get<A, B>(es[0]);
    // get through a view of a const registry yields const references.
    static_assert(std::is_same_v<decltype(a), const A&>);
    EXPECT_EQ(a.v + b.v, 100);
    std::vector<u32> order;
    view.each([&](ecs::entity e, const A&, const B&) { order.push_back(ecs::to_index(e)); });
    EXPECT_EQ(order, (std::vector<u32>{0, 4}));
    EXPECT_FALSE(view.empty());
    // The only entity with C also has A, so the view is empty.
    EXPECT_TRUE(cr.view<C>(ecs::exclude<A>).empty());
}

TEST_F(ViewFixture, StorageIterationAndIndex)
{
    const auto& storage = reg.storage<B>();
    // A storage walks backwards from its last element: data holds 4, 2, 0 and the walk yields 0,
    // 2, 4.
    EXPECT_EQ(Walk(storage), (std::vector<u32>{0, 2, 4}));
    // index gives the position in data, so es[2], inserted second, is at 1.
    EXPECT_EQ(storage.index(es[2]), 1u);
    EXPECT_EQ(storage.data().size(), 3u);
    EXPECT_EQ(storage.data()[0], es[4]); // insertion order
}

} // namespace
