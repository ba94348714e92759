/*
 * Checks the walking tasks Move, AttackMove and ShieldWallMove, built through small factories so
 * that shared rules run over all three. A walk ends only when the agent is both close to its goal
 * and slow. Otherwise it steers with Arrive scaled by mass. The two fighting kinds look for
 * enemies within different radii, and only on their own check ticks. Each test builds a fresh
 * AgentTestWorld, rebuilds its tree and calls Update directly.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskKinds.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace {

using MakeMove = std::function<std::unique_ptr<AITask::Move>(u64 start, glm::vec2 goal)>;

// Factories share one signature so that a table row or loop can pick the task kind; ATTACK checks
// every 15 ticks, and ORDERED every 15 with no extra delay.
const MakeMove PLAIN = [](u64 s, glm::vec2 g) { return std::make_unique<AITask::Move>(s, g); };
const MakeMove ATTACK = [](u64 s, glm::vec2 g) { return std::make_unique<AITask::AttackMove>(s, g, 15); };
const MakeMove ORDERED = [](u64 s, glm::vec2 g) { return std::make_unique<AITask::ShieldWallMove>(s, g, 15, 0); };

// Both limits are inclusive: 0.1 away at speed 0.1 still ends the walk, while close-but-fast and
// still-but-far both keep going.
TEST(MovementTask, EndsOnlyWhenBothCloseAndSlow)
{
    struct Case {
        const char* name;
        glm::vec2 from_goal;
        glm::vec2 velocity;
        bool ends;
    };
    const Case cases[] = {
        {"close but still fast keeps steering", {0.05f, 0.0f}, {0.2f, 0.0f}, false},
        {"close and slow", {0.05f, 0.0f}, {0.0f, 0.05f}, true},
        {"exactly 0.1 away at exactly 0.1", {0.1f, 0.0f}, {0.0f, -0.1f}, true},
        {"still and too far", {0.0f, 0.2f}, {0.0f, 0.0f}, false},
    };
    const glm::vec2 goal(0.0f, 0.0f);
    for (const MakeMove& make : {PLAIN, ATTACK, ORDERED}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            AgentTestWorld w;
            const ecs::entity agent = w.Add(goal + c.from_goal, 0);
            w.Body(agent).velocity = c.velocity;
            w.Body(agent).mass = 3.0f;
            w.RebuildTree();
            // Starting at 1, AttackMove checks at 1, 16 and so on, and ShieldWallMove at multiples
            // of 15, so tick 7 isolates the arrival rule from any enemy search.
            auto move = make(1, goal); // tick 7 is no check tick for any of them
            const AITask::TaskResult r = move->Update(w.reg, agent, 7, AgentTestWorld::DT, &w.tree);
            EXPECT_EQ(r.status, c.ends ? AITask::Status::POP : AITask::Status::CONTINUE);
            const glm::vec2 expected =
                c.ends ? glm::vec2(0.0f) : Arrive(goal + c.from_goal, c.velocity, goal, 2.0f, 1.0f, AgentTestWorld::DT) * 3.0f;
            EXPECT_EQ(w.Body(agent).force, expected);
        }
    }
}

// An AttackMove fights within 0.5, so 0.45 counts and 0.6 does not. A ShieldWallMove sees 0.6 but
// not 0.8. A plain Move never looks.
TEST(MovementTask, ReachOfTheEnemyCheck)
{
    struct Case {
        const char* name;
        MakeMove make;
        float enemy_distance;
        std::string pushed;
    };
    const Case cases[] = {
        {"attack move within 0.5", ATTACK, 0.45f, "MeleeCombat"},
        {"attack move ignores 0.6", ATTACK, 0.6f, "none"},
        {"ordered move sees 0.6", ORDERED, 0.6f, "ShieldWallCombat"},
        {"ordered move: 0.8 is outside", ORDERED, 0.8f, "none"},
        {"a plain move never fights", PLAIN, 0.1f, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTestWorld w;
        const glm::vec2 at(3.0f, 4.0f);
        const glm::vec2 goal(20.0f, 4.0f);
        const ecs::entity agent = w.Add(at, 0);
        const ecs::entity enemy = w.Add(at + glm::vec2(0.0f, c.enemy_distance), 1);
        w.RebuildTree();
        auto move = c.make(0, goal);
        // Tick 15 is a check tick for both fighting kinds: AttackMove started at 0 checks at 0 and
        // 15, and ShieldWallMove at multiples of 15.
        const AITask::TaskResult r = move->Update(w.reg, agent, 15, AgentTestWorld::DT, &w.tree);
        ASSERT_EQ(TaskKind(r.new_task.get()), c.pushed);
        if (!r.new_task) {
            EXPECT_EQ(r.status, AITask::Status::CONTINUE);
            EXPECT_NE(w.Body(agent).force, glm::vec2(0.0f)); // walked on instead
            continue;
        }
        EXPECT_EQ(r.status, AITask::Status::PUSH);
        // The tick that hands over a fight applies no walking force.
        EXPECT_EQ(w.Body(agent).force, glm::vec2(0.0f)); // no step in the tick that starts the fight
        auto* fight = dynamic_cast<AITask::MeleeCombat*>(r.new_task.get());
        ASSERT_NE(fight, nullptr);
        EXPECT_EQ(fight->m_start_tick, 16u);
        EXPECT_EQ(fight->m_target, enemy);
        EXPECT_EQ(fight->m_stand_pos, goal); // the fight returns to where the walk was going
        // ShieldWallCombat is reached through the MeleeCombat pointer, so the ORDERED row passes
        // both casts and also checks that the wall forms where the agent stands.
        if (auto* wall = dynamic_cast<AITask::ShieldWallCombat*>(fight)) {
            EXPECT_EQ(wall->m_wall_pos, at);
        }
    }
}

// Collects every tick on which Update reports PUSH and compares the result against the expected
// check ticks.
TEST(MovementTask, CheckRhythm)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<AITask::Move>()> make;
        u64 first, last;
        std::vector<u64> checks;
    };
    const glm::vec2 goal(50.0f, 0.0f);
    // With start 101 and delay 30, the first check falls 45 ticks later at 146, then every 15. An
    // undelayed ShieldWallMove skips tick 0. AttackMove checks on its start tick.
    const Case cases[] = {
        {"shield-wall return made at tick 100 waits past its delay",
         [&] { return std::make_unique<AITask::ShieldWallMove>(101, goal, 15, 30); }, 101, 180, {146, 161, 176}},
        {"ordered move: positive multiples of 15",
         [&] { return std::make_unique<AITask::ShieldWallMove>(0, goal, 15, 0); }, 0, 50, {15, 30, 45}},
        {"attack move checks at once, then every 15",
         [&] { return std::make_unique<AITask::AttackMove>(31, goal, 15); }, 31, 70, {31, 46, 61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTestWorld w;
        const ecs::entity agent = w.Add({0.0f, 0.0f}, 0);
        // An enemy 0.3 away lies inside both search radii, so every check tick pushes and no other
        // tick does.
        w.Add({0.3f, 0.0f}, 1);
        w.RebuildTree();
        // The same task object keeps being updated after a PUSH, since nothing here stacks the
        // returned task.
        auto move = c.make();
        std::vector<u64> checks;
        for (u64 t = c.first; t <= c.last; ++t)
            if (move->Update(w.reg, agent, t, AgentTestWorld::DT, &w.tree).status == AITask::Status::PUSH)
                checks.push_back(t);
        EXPECT_EQ(checks, c.checks);
    }
}

TEST(MovementTask, WalksFacingItsGoal)
{
    AgentTestWorld w;
    const ecs::entity agent = w.Add({0.0f, 0.0f}, 0);
    for (const MakeMove& make : {PLAIN, ATTACK, ORDERED}) {
        // The larger axis of the goal offset picks the direction: (0,-5) faces UP and (-5,1) faces
        // LEFT. The start tick passes into the animation state unchanged.
        EXPECT_EQ(make(17, {0.0f, -5.0f})->GetAnimationState(w.reg, agent),
                  (AITask::AnimationState{17, Animation::WALK, Direction::UP, 4}));
        EXPECT_EQ(make(3, {-5.0f, 1.0f})->GetAnimationState(w.reg, agent),
                  (AITask::AnimationState{3, Animation::WALK, Direction::LEFT, 4}));
    }
}

TEST(MovementTaskDeathTest, AttackMoveNeedsTheAgentsTree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AgentTestWorld w;
    const ecs::entity agent = w.Add({0.0f, 0.0f}, 0);
    AITask::AttackMove move(0, {5.0f, 0.0f}, 15);
    // The AttackMove is built with start 0, so tick 1 is no check tick, yet Update still dies
    // without a tree.
    EXPECT_DEATH(move.Update(w.reg, agent, 1, AgentTestWorld::DT, nullptr), "kd_tree = nullptr");
}

} // namespace
