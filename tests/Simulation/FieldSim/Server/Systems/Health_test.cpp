#include "Simulation/FieldSim/Server/Systems/Health.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <tuple>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "Simulation/FieldSim/Server/KdTree.h"
#include "Simulation/FieldSim/Server/KdTreeOrder.h"
#include "AgentFixtures.h"

namespace {

using systest::MakeAgent;

TEST(HealthSystem, MeleeHitsBecomeDamageAndKillsAreListedOnce)
{
    constexpr i32 MAX = std::numeric_limits<i32>::max();
    struct Case {
        const char* name;
        i32 target_hp;
        std::vector<float> hits; // the damage of each attacker's weapon, one hit each
        i32 hp_after;
        size_t listed;
        bool died_before = false; // killed (to hp 0) in tick 40
    };
    const Case cases[] = {
        {"two hits of 10 on 15 hp", 15, {10.0f, 10.0f}, -5, 1},
        {"a corpse hit again sinks further, unlisted", 10, {10.0f}, -10, 0, true},
        {"7.9 removes 7", 20, {7.9f}, 13, 0},
        {"-0.5 removes nothing", 20, {-0.5f}, 20, 0},
        {"a weapon beyond the range of i32 deals the most there is", 100, {1e30f}, 100 - MAX, 1},
        {"two such weapons do not wrap a corpse back to life", 100, {1e30f, 1e30f}, std::numeric_limits<i32>::min(), 1},
        {"a weapon of NaN deals nothing", 20, {std::numeric_limits<float>::quiet_NaN()}, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs::registry reg;
        KdTree tree(16);
        std::vector<ecs::entity> dead;
        const ecs::entity target = MakeAgent(reg, {.hp = c.target_hp});
        if (c.died_before) {
            ASSERT_TRUE(reg.get<component::Health>(target).TakeDamage(c.target_hp, 40));
        }
        for (float damage : c.hits) {
            const ecs::entity attacker = MakeAgent(reg, {.melee_damage = damage});
            reg.get<component::MeleeAttackBuffer>(attacker).targets.push_back(target);
        }
        systems::Health health;
        health.step(reg, 42, dead, tree);
        EXPECT_EQ(reg.get<component::Health>(target).GetHP(), c.hp_after);
        EXPECT_EQ(std::count(dead.begin(), dead.end(), target), static_cast<long>(c.listed));
        if (c.listed || c.died_before) {
            EXPECT_EQ(reg.get<component::Health>(target).GetDeathTick(), c.died_before ? 40u : 42u);
        }
        // Every buffer is drained.
        reg.view<component::MeleeAttackBuffer>().each(
            [](const component::MeleeAttackBuffer& b) { EXPECT_TRUE(b.targets.empty()); });
    }
}

TEST(HealthSystem, HitsOfAnAttackerKilledInTheSameTickStillLand)
{
    ecs::registry reg;
    KdTree tree(16);
    std::vector<ecs::entity> dead;
    const ecs::entity a = MakeAgent(reg, {.hp = 5, .melee_damage = 10.0f});
    const ecs::entity b = MakeAgent(reg, {.hp = 5, .melee_damage = 10.0f});
    // a and b kill each other; the same target twice in one buffer takes both hits.
    reg.get<component::MeleeAttackBuffer>(a).targets = {b, b};
    reg.get<component::MeleeAttackBuffer>(b).targets = {a};
    systems::Health health;
    health.step(reg, 7, dead, tree);
    EXPECT_EQ(reg.get<component::Health>(a).GetHP(), -5);
    EXPECT_EQ(reg.get<component::Health>(b).GetHP(), -15);
    std::sort(dead.begin(), dead.end());
    EXPECT_EQ(dead, (std::vector<ecs::entity>{a, b}));
}

TEST(HealthSystem, AnAgentAlreadyListedThisTickIsNotListedAgain)
{
    ecs::registry reg;
    KdTree tree(16);
    const ecs::entity target = MakeAgent(reg, {.hp = 10});
    const ecs::entity attacker = MakeAgent(reg, {});
    // The projectile system ran first and killed it.
    std::vector<ecs::entity> dead;
    ASSERT_TRUE(reg.get<component::Health>(target).TakeDamage(10, 3));
    dead.push_back(target);
    reg.get<component::MeleeAttackBuffer>(attacker).targets.push_back(target);
    systems::Health health;
    health.step(reg, 3, dead, tree);
    EXPECT_EQ(dead, std::vector<ecs::entity>{target});
    EXPECT_EQ(reg.get<component::Health>(target).GetHP(), -10);
}

TEST(HealthSystem, TreePointsAreExactlyTheLivingAgentsWhereTheyStand)
{
    ecs::registry reg;
    KdTree tree(16);
    std::vector<ecs::entity> dead;
    const ecs::entity alive = MakeAgent(reg, {.at = {1.0f, 2.0f}});
    MakeAgent(reg, {.at = {3.0f, 4.0f}, .hp = 0}); // dead before the tick
    const ecs::entity killed_now = MakeAgent(reg, {.at = {5.0f, 6.0f}, .hp = 10});
    const ecs::entity wounded = MakeAgent(reg, {.at = {7.0f, 8.0f}, .hp = 11});
    reg.get<component::MeleeAttackBuffer>(alive).targets = {killed_now, wounded};
    // Something that is not an agent body (no health) is no point either.
    const ecs::entity marker = reg.create();
    reg.emplace<component::position>(marker, 9.0f, 9.0f, 0.0f);

    systems::Health health;
    health.step(reg, 1, dead, tree);
    std::vector<std::tuple<u32, float, float>> points;
    for (const KdTree::node& n : tree.m_points) points.emplace_back(n.id, n.x, n.y);
    std::sort(points.begin(), points.end());
    std::vector<std::tuple<u32, float, float>> expected = {
        {ecs::to_integral(alive), 1.0f, 2.0f},
        {ecs::to_integral(wounded), 7.0f, 8.0f},
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(points, expected);
    EXPECT_EQ(dead, std::vector<ecs::entity>{killed_now});

    // The buffer the tick's build emptied keeps its capacity across ticks.
    tree.Build(tree.m_points.data(), tree.m_points.size());
    const size_t capacity = tree.m_points.capacity();
    health.step(reg, 2, dead, tree);
    EXPECT_EQ(tree.m_points.size(), 2u);
    EXPECT_EQ(tree.m_points.capacity(), capacity);
}

// The refill runs on the workers; the points must come out as the serial walk lists them (last member
// first), whatever the threads, since the tree's first build depends on that order.
TEST(HealthSystemThreads, RefillListsTheLivingInTheWalksOrder)
{
    ecs::registry reg;
    for (int i = 0; i < 7000; ++i)
        MakeAgent(reg, {.at = {float(i % 83), float(i / 83)}, .hp = i % 3 == 0 ? 0 : 10});
    std::vector<std::tuple<u32, float, float>> expected;
    reg.view<component::position, component::Health>().each(
        [&](ecs::entity e, const component::position& p, const component::Health& h) {
            if (!h.IsDead()) expected.emplace_back(ecs::to_integral(e), p.x, p.y);
        });
    for (std::size_t threads : {1, 8}) {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        KdTree tree(8192);
        std::vector<ecs::entity> dead;
        systems::Health health;
        health.step(reg, 1, dead, tree);
        std::vector<std::tuple<u32, float, float>> points;
        for (const KdTree::node& n : tree.m_points) points.emplace_back(n.id, n.x, n.y);
        EXPECT_EQ(points, expected) << threads << " threads";
    }
}

// The living as the serial walk lists them (last member first).
std::vector<KdTree::node> LivingInWalkOrder(const ecs::registry& reg)
{
    std::vector<KdTree::node> points;
    reg.view<component::position, component::Health>().each(
        [&](ecs::entity e, const component::position& p, const component::Health& h) {
            if (!h.IsDead()) points.push_back({p.x, p.y, ecs::to_integral(e)});
        });
    return points;
}

// Id and coordinates' bits (a NaN is equal to itself here).
std::vector<std::tuple<u32, u32, u32>> Listed(const std::vector<KdTree::node>& points)
{
    std::vector<std::tuple<u32, u32, u32>> listed;
    for (const KdTree::node& n : points) listed.emplace_back(n.id, std::bit_cast<u32>(n.x), std::bit_cast<u32>(n.y));
    return listed;
}

// After a build, the refill lists the living in the order the tree's own reordering would give them
// (the tree's last order, then the others as the walk lists them), so the build has nothing to move.
// Hits are dealt from the last attacker to the first, whatever the threads. A position that is not
// finite brings back the walk's order, which the build was always given then.
TEST(HealthSystemThreads, RefillFollowsTheTreesLastOrderAndHitsLandLastAttackerFirst)
{
    for (std::size_t threads : {1, 8}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
        ecs::registry reg;
        std::vector<ecs::entity> agents;
        for (int i = 0; i < 7000; ++i) agents.push_back(MakeAgent(reg, {.at = {float(i % 83), float(i / 83)}, .hp = 10}));
        KdTree tree(8192);
        std::vector<ecs::entity> dead;
        systems::Health health;
        health.step(reg, 1, dead, tree);
        tree.Build(tree.m_points.data(), tree.m_points.size());

        // Every fifth agent kills the next one; some move; one joins.
        std::vector<ecs::entity> expected_dead;
        for (std::size_t i = 0; i + 1 < agents.size(); i += 5)
            reg.get<component::MeleeAttackBuffer>(agents[i]).targets.push_back(agents[i + 1]);
        for (std::size_t i = agents.size(); i-- > 0;)
            if (i % 5 == 1) expected_dead.push_back(agents[i]);
        for (std::size_t i = 0; i < agents.size(); i += 3) reg.get<component::position>(agents[i]).y += 0.5f;
        MakeAgent(reg, {.at = {200.0f, 1.0f}});
        health.step(reg, 2, dead, tree);
        EXPECT_EQ(dead, expected_dead);
        std::vector<KdTree::node> expected = LivingInWalkOrder(reg);
        KdTreeOrder reordered = tree.LastOrder();
        reordered.Reorder(expected.data(), expected.size());
        EXPECT_EQ(Listed(tree.m_points), Listed(expected));

        tree.Build(tree.m_points.data(), tree.m_points.size());
        reg.get<component::position>(agents[3]).x = std::numeric_limits<float>::quiet_NaN();
        health.step(reg, 3, dead, tree);
        EXPECT_EQ(Listed(tree.m_points), Listed(LivingInWalkOrder(reg)));
    }
}

TEST(HealthSystem, RecordsItsDuration)
{
    ecs::registry reg;
    KdTree tree(16);
    std::vector<ecs::entity> dead;
    systems::Health health;
    health.m_step_ms = -1.0f;
    health.step(reg, 0, dead, tree);
    EXPECT_GE(health.m_step_ms, 0.0f);
}

} // namespace
