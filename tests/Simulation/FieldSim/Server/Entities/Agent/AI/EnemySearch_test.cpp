#include "Simulation/FieldSim/Server/Entities/Agent/AI/EnemySearch.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/Parallel.h"
#include "Engine/ThreadRand.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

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

// Each search tick draws afresh: over many ticks every candidate is picked about equally often, and
// nothing that is not a candidate ever is.
TEST(FindRandomEnemy, PicksEveryCandidateAndNothingElse)
{
    Scene s({{{1.0f, 0.0f}, 1},
             {{0.0f, 1.0f}, 2},
             {{0.5f, 0.0f}, 0},         // ally
             {{0.0f, -0.5f}, 1, true},  // dead
             {{3.0f, 0.0f}, 1},         // exactly at the radius
             {{-1.0f, -1.0f}, 1}});
    std::map<int, int> picks;
    for (u64 tick = 0; tick < 3000; ++tick)
        ++picks[s.IndexOf(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 3.0f, tick))];
    ASSERT_EQ(picks.size(), 3u);
    for (int candidate : {0, 1, 5}) EXPECT_GT(picks[candidate], 800) << candidate; // about 1000 each
    EXPECT_EQ(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 0.9f, 0), ecs::null);
}

// The pick among one division reads the soldiers it lists: an enemy of another division nearer, a
// listed soldier fallen (since the list was counted, or counted out already) or beyond the radius:
// none of them is picked; an entity that is no division lists nobody.
TEST(FindRandomEnemyOf, PicksOnlyTheLivingSoldiersTheDivisionListsWithinTheRadius)
{
    Scene s({{{1.0f, 0.0f}, 1},         // listed
             {{0.0f, 0.8f}, 1},         // of another division
             {{0.0f, -1.5f}, 1},        // listed
             {{-0.5f, 0.0f}, 1},        // listed, falls once the list is counted
             {{2.5f, 0.0f}, 1},         // listed, beyond the radius
             {{0.3f, 0.3f}, 1, true}}); // listed, fallen before the count: counted out
    const ecs::entity asked = s.w.reg.create();
    std::vector<ecs::entity> listed;
    for (int i : {0, 2, 3, 4, 5}) listed.push_back(s.others[static_cast<std::size_t>(i)]);
    Division& division = s.w.reg.emplace<Division>(asked, listed, 1, 0, DivisionAI(DivisionInfantryAI()),
                                                   Formation(Segment({0.0f, 0.0f}, {1.0f, 0.0f}), 1, 1.0f));
    division.UpdateStats(s.w.reg);
    ASSERT_EQ(division.GetAliveCount(), 4);
    s.w.Kill(s.others[3]);

    std::map<int, int> picks;
    for (u64 tick = 0; tick < 2000; ++tick)
        ++picks[s.IndexOf(AITask::FindRandomEnemyOf(s.w.reg, s.asker, asked, 2.0f, tick))];
    ASSERT_EQ(picks.size(), 2u);
    for (int candidate : {0, 2}) EXPECT_GT(picks[candidate], 800) << candidate; // about 1000 each
    EXPECT_EQ(AITask::FindRandomEnemyOf(s.w.reg, s.asker, asked, 0.9f, 0), ecs::null)
        << "within 0.9 only fallen soldiers of the division asked, and one of another division";
    EXPECT_EQ(AITask::FindRandomEnemyOf(s.w.reg, s.asker, s.others[0], 2.0f, 0), ecs::null) << "no division";
}

// A pick depends on the seed, the tick and the agent, and on nothing else: not on the thread that
// makes it nor on the picks made before it.
TEST(FindRandomEnemy, ThePickDependsOnTheSeedTheTickAndTheAgentOnly)
{
    Scene s({{{1.0f, 0.0f}, 1}, {{0.0f, 1.0f}, 1}, {{-1.0f, 0.0f}, 1}, {{0.0f, -1.0f}, 1}, {{0.5f, 0.5f}, 0}});
    const ecs::entity second_asker = s.others[4]; // of team 0 too, beside the asker
    auto picks = [&](ecs::entity asker) {
        std::vector<int> seq;
        for (u64 tick = 0; tick < 32; ++tick)
            seq.push_back(s.IndexOf(AITask::FindRandomEnemy(s.w.reg, asker, &s.w.tree, 2.0f, tick)));
        return seq;
    };
    ReseedThreadRand(77);
    const std::vector<int> first = picks(s.asker);
    EXPECT_EQ(picks(s.asker), first);
    EXPECT_NE(picks(second_asker), first);
    ReseedThreadRand(78);
    EXPECT_NE(picks(s.asker), first);
    ReseedThreadRand(77);
    std::vector<int> on_workers(first.size());
    parallel::ParallelFor(first.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = end; i-- > begin;)
            on_workers[i] = s.IndexOf(AITask::FindRandomEnemy(s.w.reg, s.asker, &s.w.tree, 2.0f, i));
    });
    EXPECT_EQ(on_workers, first);
}

} // namespace
