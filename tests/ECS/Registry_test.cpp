/*
 * Tests the ecs registry's entity ids and component storage. An id packs a 20-bit index and a
 * 12-bit version, and the all-ones value is null. Destroying an entity frees its index for reuse
 * under a bumped version, so stale handles stop being valid. Components are added, read, removed
 * and replaced per type, and references to them stay put as a storage grows. Const access never
 * creates a storage, and creating one from a thread other than the registry's own asserts.
 */
#include "ECS/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace test_components {
struct Pos {
    float x = 0, y = 0;
};
struct Hp {
    int hp = 0;
};
struct Tag {};
struct Named {
    std::string name;
};
} // namespace test_components

namespace {

using namespace test_components;

TEST(EcsEntity, BitLayoutAndNull)
{
    struct Case {
        u32 index, version, raw;
    };
    // raw = version << 20 | index; for example index 5, version 1 gives 0x00100005.
    const Case cases[] = {
        {0, 0, 0x00000000u},
        {1, 0, 0x00000001u},
        {0xFFFFE, 0, 0x000FFFFEu},
        {5, 1, 0x00100005u},
        {5, 0xFFF, 0xFFF00005u},
        {0x12345, 0xABC, 0xABC12345u},
    };
    for (const auto& c : cases) {
        const ecs::entity e = ecs::make_entity(c.index, c.version);
        EXPECT_EQ(ecs::to_integral(e), c.raw);
        EXPECT_EQ(ecs::to_index(e), c.index);
        EXPECT_EQ(ecs::to_version(e), c.version);
        EXPECT_FALSE(ecs::is_null(e));
    }
    EXPECT_EQ(ecs::to_integral(ecs::null), 0xFFFFFFFFu);
    EXPECT_TRUE(ecs::is_null(ecs::null));
    // Any id with the reserved index reads as null, whatever its version.
    EXPECT_TRUE(ecs::is_null(ecs::make_entity(0xFFFFF, 0)));
}

TEST(EcsRegistry, CreateDestroyAndRecycleVersions)
{
    ecs::registry reg;
    const ecs::entity a = reg.create();
    const ecs::entity b = reg.create();
    EXPECT_EQ(ecs::to_integral(a), 0u);
    EXPECT_EQ(ecs::to_integral(b), 1u);
    EXPECT_TRUE(reg.valid(a));
    EXPECT_FALSE(reg.valid(ecs::null));
    // Index 2 has never been created, so even version 0 of it is not valid.
    EXPECT_FALSE(reg.valid(ecs::make_entity(2, 0))); // never created

    reg.emplace<Hp>(a, 7);
    reg.destroy(a);
    EXPECT_FALSE(reg.valid(a));
    EXPECT_FALSE(reg.storage<Hp>().contains(a));
    EXPECT_EQ(reg.alive(), 1u);
    // The freed slot's next version must not be valid before it is handed out again.
    EXPECT_FALSE(reg.valid(ecs::make_entity(0, 1)));

    // The freed index 0 comes back with its version raised from 0 to 1.
    const ecs::entity again = reg.create();
    EXPECT_EQ(ecs::to_index(again), 0u);
    EXPECT_EQ(ecs::to_version(again), 1u);
    EXPECT_TRUE(reg.valid(again));
    EXPECT_FALSE(reg.valid(a));
    EXPECT_FALSE(reg.all_of<Hp>(again)); // the old component did not come back
}

TEST(EcsRegistry, VersionWrapsWithoutProducingNull)
{
    ecs::registry reg;
    ecs::entity e = reg.create();
    // 4096 = 2^12 reuses of one index wrap its version back to 0; none of them reads as null
    // because null depends on the index, not the version.
    for (int i = 0; i < 4096; ++i) {
        reg.destroy(e);
        e = reg.create();
        ASSERT_FALSE(ecs::is_null(e));
        ASSERT_TRUE(reg.valid(e));
    }
    EXPECT_EQ(ecs::to_version(e), 0u); // 4096 reuses wrap the 12-bit version
}

TEST(EcsRegistryDeathTest, NeverHandsOutTheReservedIndex)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ecs::registry reg;
    ecs::entity last = ecs::null;
    // max_index creations use indices 0 through 0xFFFFE, so the next create would need the
    // reserved index and aborts instead.
    for (u32 i = 0; i < ecs::max_index; ++i) last = reg.create();
    EXPECT_EQ(ecs::to_index(last), 0xFFFFEu);
    EXPECT_EQ(reg.alive(), 0xFFFFFu);
    EXPECT_DEATH(reg.create(), "registry is full");
}

TEST(EcsRegistry, EmplaceGetTryGetAllOfAnyOf)
{
    ecs::registry reg;
    const ecs::entity e = reg.create();
    const ecs::entity f = reg.create();
    Pos& p = reg.emplace<Pos>(e, 1.0f, 2.0f); // aggregates take their fields in order
    p.x = 5;
    reg.emplace<Hp>(e, 9);
    reg.emplace<Tag>(f);

    EXPECT_EQ(reg.get<Pos>(e).x, 5.0f);
    // get with several types returns a tuple of references, so writes through pos and hp change
    // the stored components.
    auto [pos, hp] = reg.get<Pos, Hp>(e);
    pos.y = 3;
    hp.hp = 4;
    EXPECT_EQ(reg.get<Pos>(e).y, 3.0f);
    EXPECT_EQ(reg.get<const Hp>(e).hp, 4);

    const ecs::registry& cr = reg;
    static_assert(std::is_same_v<decltype(cr.get<Pos>(e)), const Pos&>);
    // On a const registry, get yields const references, singly and in tuples.
    static_assert(std::is_same_v<decltype(cr.get<Pos, Hp>(e)), std::tuple<const Pos&, const Hp&>>);
    EXPECT_EQ(cr.get<Hp>(e).hp, 4);

    EXPECT_EQ(reg.try_get<Hp>(f), nullptr);
    EXPECT_EQ(reg.try_get<Named>(f), nullptr); // a type never stored
    ASSERT_NE(cr.try_get<Hp>(e), nullptr);
    EXPECT_EQ(cr.try_get<Hp>(e)->hp, 4);

    struct Case {
        ecs::entity who;
        bool all_pos_hp, any_pos_tag, all_tag, any_named_hp;
    };
    // e has Pos and Hp, f has only Tag; for null every query must answer false rather than fail.
    for (const Case& c : {Case{e, true, true, false, true}, Case{f, false, true, true, false},
                          Case{ecs::null, false, false, false, false}}) {
        SCOPED_TRACE(ecs::to_integral(c.who));
        EXPECT_EQ((reg.all_of<Pos, Hp>(c.who)), c.all_pos_hp);
        EXPECT_EQ((reg.any_of<Pos, Tag>(c.who)), c.any_pos_tag);
        EXPECT_EQ(reg.all_of<Tag>(c.who), c.all_tag);
        EXPECT_EQ((reg.any_of<Named, Hp>(c.who)), c.any_named_hp);
    }
}

TEST(EcsRegistry, ReferencesSurviveGrowthOfTheSameStorage)
{
    ecs::registry reg;
    const ecs::entity first = reg.create();
    Hp& hp = reg.emplace<Hp>(first, 42);
    // 5000 more Hp components force the storage to grow; the first one's address must not change.
    for (int i = 0; i < 5000; ++i) reg.emplace<Hp>(reg.create(), i);
    EXPECT_EQ(&hp, &reg.get<Hp>(first));
    EXPECT_EQ(hp.hp, 42);
}

TEST(EcsRegistry, RemoveKeepsEveryOtherEntitysValue)
{
    ecs::registry reg;
    std::vector<ecs::entity> es;
    for (int i = 0; i < 6; ++i) {
        es.push_back(reg.create());
        reg.emplace<Named>(es.back(), "n" + std::to_string(i));
        reg.emplace<Hp>(es.back(), i);
    }
    // remove returns how many of the listed components were present and removed, and removing an
    // absent one returns 0.
    EXPECT_EQ((reg.remove<Named, Hp>(es[1])), 2u);
    EXPECT_EQ(reg.remove<Named>(es[1]), 0u); // already gone
    EXPECT_EQ(reg.remove<Named>(es[5]), 1u); // the last one
    EXPECT_EQ(reg.remove<Tag>(es[0]), 0u);   // never had it
    // Six entities minus es[1] and es[5] leave four names, and the values of the others must
    // survive the removals.
    EXPECT_EQ(reg.storage<Named>().size(), 4u);
    for (int i : {0, 2, 3, 4}) {
        EXPECT_EQ(reg.get<Named>(es[i]).name, "n" + std::to_string(i));
        EXPECT_EQ(reg.get<Hp>(es[i]).hp, i);
    }
    EXPECT_TRUE(reg.valid(es[1])); // the entity itself stays
}

TEST(EcsRegistry, EmplaceOrReplace)
{
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace_or_replace<Hp>(e, 1);
    reg.emplace_or_replace<Hp>(e, 2);
    EXPECT_EQ(reg.get<Hp>(e).hp, 2);
    EXPECT_EQ(reg.storage<Hp>().size(), 1u);
}

TEST(EcsRegistryDeathTest, MissingComponentAssertsWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.emplace<Pos>(e);
    reg.reserve_storage<Hp>();
    // The message shows the failed check and the component's full type name; the parentheses are
    // escaped because the pattern is a regex.
    EXPECT_DEATH(reg.get<Hp>(e), "contains\\(entt\\).*test_components::Hp");
    EXPECT_DEATH(reg.get<Named>(e), "test_components::Named"); // type never stored
    EXPECT_DEATH((reg.get<Pos, Hp>(e)), "test_components::Hp");
    const ecs::registry& cr = reg;
    EXPECT_DEATH(cr.get<Hp>(e), "test_components::Hp");
    EXPECT_DEATH(reg.emplace<Pos>(e), "already has");
    // Entity index 3 was never created, so emplacing on it aborts as invalid.
    EXPECT_DEATH(reg.emplace<Pos>(ecs::make_entity(3, 0)), "invalid entity");
}

TEST(EcsRegistry, ConstAccessNeverCreatesAStorage)
{
    ecs::registry reg;
    const ecs::entity e = reg.create();
    const ecs::registry& cr = reg;
    // Asking a const registry for the storage of a type never stored yields an empty storage, not
    // a new one.
    const auto* shared_empty = &cr.storage<Named>();
    EXPECT_TRUE(shared_empty->empty());
    EXPECT_TRUE(cr.view<Named>().empty());
    EXPECT_FALSE(cr.all_of<Named>(e));
    // A const storage of an unknown type is a shared empty one; the real one appears on first emplace.
    reg.emplace<Named>(e, "x");
    EXPECT_EQ(cr.storage<Named>().size(), 1u);
    EXPECT_NE(&cr.storage<Named>(), shared_empty);
    EXPECT_TRUE(shared_empty->empty());
}

TEST(EcsRegistryDeathTest, StorageCreatedFromAnotherThreadAsserts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ecs::registry reg;
    const ecs::entity e = reg.create();
    reg.reserve_storage<Pos>();
    reg.emplace<Hp>(e, 1);
    // Reads of unreserved types from a worker thread are fine: they create nothing.
    std::thread reader([&] {
        EXPECT_FALSE(reg.all_of<Named>(e));
        EXPECT_EQ(reg.try_get<Named>(e), nullptr);
        EXPECT_EQ(reg.get<Hp>(e).hp, 1);
        // Pos was reserved on the main thread, so the worker finds it instead of creating it.
        EXPECT_FALSE(reg.view<Pos>().contains(e)); // reserved: found, not created
    });
    reader.join();
    // A non-const view of an unreserved type from another thread would create its storage, so it
    // aborts and asks for the type to be reserved first.
    EXPECT_DEATH(std::thread([&] { reg.view<Named>(); }).join(), "reserve it up front");
}

TEST(EcsTypeName, ReadableNames)
{
    EXPECT_EQ(ecs::type_name<test_components::Pos>(), "test_components::Pos");
    // const is stripped from the name, and type_id treats const and non-const as one type.
    EXPECT_EQ(ecs::type_name<const test_components::Hp>(), "test_components::Hp");
    EXPECT_EQ(ecs::type_name<int>(), "int");
    EXPECT_EQ(ecs::type_id<const Pos>(), ecs::type_id<Pos>());
    EXPECT_NE(ecs::type_id<Pos>(), ecs::type_id<Hp>());
}

} // namespace
