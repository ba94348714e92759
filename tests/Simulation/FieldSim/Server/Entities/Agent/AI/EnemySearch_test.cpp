#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <thread>
#include <vector>

#include "Engine/Parallel.h"
#include "Engine/ThreadRand.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"

namespace {

struct Other {
    glm::vec2 at;
    i32 team;
    bool dead = false;
};

// The asker stands at the origin in team 0. Others are created in the listed order, so a lower index
// is a lower entity id; the tree holds everyone, the dead included (killed after the tree was built).
struct Scene {
    AgentTestWorld w;
    ecs::entity asker;
    std::vector<ecs::entity> others;

    explicit Scene(const std::vector<Other>& list)
    {
        asker = w.Add({0.0f, 0.0f}, 0);
        for (const Other& o : list) others.push_back(w.Add(o.at, o.team));
        w.RebuildTree();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].dead) w.Kill(others[i]);
    }
    int IndexOf(ecs::entity e) const
    {
        for (size_t i = 0; i < others.size(); ++i)
            if (others[i] == e) return static_cast<int>(i);
        return e == ecs::null ? -1 : -2;
    }
};

TEST(FindClosestEnemy, SkipsSelfDeadAndFriendsAndKeepsTheFirstOfEquals)
{
    struct Case {
        const char* name;
        std::vector<Other> others;
        float radius;
        int expected; // index into others, -1 for none
    };
    const Case cases[] = {
        {"nobody else", {}, 5.0f, -1},
        {"an enemy exactly at the radius is outside", {{{1.0f, 0.0f}, 1}}, 1.0f, -1},
        {"just inside the radius", {{{0.999f, 0.0f}, 1}}, 1.0f, 0},
        {"the nearest of several", {{{2.0f, 0.0f}, 1}, {{0.0f, -1.5f}, 1}, {{3.0f, 3.0f}, 2}}, 5.0f, 1},
        {"a closer ally is skipped", {{{0.5f, 0.0f}, 0}, {{1.0f, 0.0f}, 1}}, 5.0f, 1},
        {"a closer dead enemy is skipped", {{{0.5f, 0.0f}, 1, true}, {{1.0f, 0.0f}, 1}}, 5.0f, 1},
        {"only friends and the dead", {{{0.5f, 0.0f}, 0}, {{1.0f, 0.0f}, 1, true}}, 5.0f, -1},
        // Sorted by x the asker is the root, (-1, 0) its left child and (1, 0) its right one: the left
        // child comes first in pre-order although it was created second.
        {"equal distances: left before right", {{{1.0f, 0.0f}, 1}, {{-1.0f, 0.0f}, 1}}, 5.0f, 1},
        // Equal x: ties by y, so (0, -1) is the left child.
        {"equal distances on one axis", {{{0.0f, 1.0f}, 1}, {{0.0f, -1.0f}, 1}}, 5.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s(c.others);
        EXPECT_EQ(s.IndexOf(AITask::FindClosestEnemy(s.w.reg, s.asker, &s.w.tree, c.radius)), c.expected);
    }
}

TEST(FindRandomEnemy, PicksEveryCandidateAndNothingElse)
{
    Scene s({{{1.0f, 0.0f}, 1},
             {{0.0f, 1.0f}, 2},
             {{0.5f, 0.0f}, 0},         // ally
             {{0.0f, -0.5f}, 1, true},  // dead
             {{3.0f, 0.0f}, 1},         // exactly at the radius
             {{-1.0f, -1.0f}, 1}});
    std::map<int, int> picks;
    for (int i = 0; i < 3000; ++i) ++picks[s.IndexOf(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 3.0f))];
    ASSERT_EQ(picks.size(), 3u);
    for (int candidate : {0, 1, 5}) EXPECT_GT(picks[candidate], 800) << candidate; // about 1000 each
    EXPECT_EQ(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 0.9f), ecs::null);
}

TEST(FindRandomEnemyOf, PicksOnlyTheSoldiersOfTheDivisionAsked)
{
    Scene s({{{1.0f, 0.0f}, 1},         // of the division asked
             {{0.0f, 0.8f}, 1},         // of no division asked
             {{0.0f, -1.5f}, 1},        // of the division asked
             {{-0.5f, 0.0f}, 1, true},  // of the division asked, dead
             {{2.5f, 0.0f}, 1}});       // of the division asked, beyond the radius
    const ecs::entity asked = s.w.reg.create();
    for (int i : {0, 2, 3, 4}) s.w.reg.get<component::Team>(s.others[static_cast<std::size_t>(i)]).division = asked;
    std::map<int, int> picks;
    for (int i = 0; i < 2000; ++i)
        ++picks[s.IndexOf(AITask::FindRandomEnemyOf(s.w.reg, s.asker, &s.w.tree, 2.0f, asked))];
    ASSERT_EQ(picks.size(), 2u);
    for (int candidate : {0, 2}) EXPECT_GT(picks[candidate], 800) << candidate; // about 1000 each
    EXPECT_EQ(AITask::FindRandomEnemyOf(s.w.reg, s.asker, &s.w.tree, 0.9f, asked), ecs::null)
        << "within 0.9 only a fallen soldier of the division asked, and one of no division asked";
}

TEST(FindRandomEnemy, ReseedingRepeatsThePicks)
{
    Scene s({{{1.0f, 0.0f}, 1}, {{0.0f, 1.0f}, 1}, {{-1.0f, 0.0f}, 1}, {{0.0f, -1.0f}, 1}});
    auto draw = [&] {
        std::vector<int> seq;
        for (int i = 0; i < 32; ++i) seq.push_back(s.IndexOf(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 2.0f)));
        return seq;
    };
    ReseedThreadRand(77);
    const std::vector<int> first = draw();
    ReseedThreadRand(77);
    EXPECT_EQ(draw(), first);
}

// Agents search from the AI system's workers, each drawing from its own thread's generator: every
// thread's draws must spread over the candidates, and (under ThreadSanitizer) touch nothing shared.
TEST(FindRandomEnemy, IsFairFromManyThreadsAtOnce)
{
    Scene s({{{1.0f, 0.0f}, 1}, {{0.0f, 1.0f}, 1}, {{0.5f, 0.0f}, 0}});
    struct Draw {
        int picked;
        std::thread::id thread;
    };
    std::vector<Draw> draws(20000);
    parallel::ParallelFor(draws.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i)
            draws[i] = {s.IndexOf(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 2.0f)), std::this_thread::get_id()};
    });
    std::map<std::thread::id, std::array<int, 2>> per_thread;
    for (const Draw& d : draws) {
        ASSERT_TRUE(d.picked == 0 || d.picked == 1) << d.picked;
        ++per_thread[d.thread][d.picked];
    }
    int first = 0;
    for (const auto& [thread, counts] : per_thread) {
        first += counts[0];
        if (counts[0] + counts[1] >= 200) {
            EXPECT_GT(counts[0], 0);
            EXPECT_GT(counts[1], 0);
        }
    }
    EXPECT_NEAR(first, 10000, 1000);
}

} // namespace
