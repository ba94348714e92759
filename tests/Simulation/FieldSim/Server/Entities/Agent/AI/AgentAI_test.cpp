/*
 * Tests AgentAI's task stack. Each Update runs the top task, applies the Status it returns
 * (CONTINUE, PUSH, POP or REPLACE), and shows the animation state of whatever is on top
 * afterwards. The bottom task must be one of the Idle kinds: GetStandPos, SetStandPos and GoTo
 * reach through it and die with a message otherwise. A dead agent or an empty stack leaves the
 * stack and the animation untouched. ScriptedTask gives the tests a top task with a fixed answer
 * and a recognisable animation state.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/CombatTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/IdleTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"

namespace {

using AITask::AnimationState;
using AITask::Status;

// Answers every update with a fixed status, handing over to a new ScriptedTask (start tick + 1) when
// asked to. Its animation state carries its start tick, so the test can tell who reported.
struct ScriptedTask : AITask::TaskInterface {
    ScriptedTask(u64 start, Status answer, bool hand_over) : TaskInterface(start), answer(answer), hand_over(hand_over)
    {
    }
    AITask::TaskResult Update(ecs::registry&, ecs::entity, u64, float, KdTree*) override
    {
        ++updates;
        // A handed-over task starts one tick later, so the state shown tells the pushed task
        // (start 8) from the one that pushed it (start 7).
        return {answer, hand_over ? std::make_unique<ScriptedTask>(m_start_tick + 1, Status::CONTINUE, false) : nullptr};
    }
    AnimationState GetAnimationState(const ecs::registry&, const ecs::entity) const override
    {
        return {m_start_tick, Animation::ATTACK, Direction::UP, 9};
    }
    void DrawImGui() override {}

    Status answer;
    bool hand_over;
    int updates = 0;
};

// The animation state a ScriptedTask started at start reports, for comparison with
// GetAnimationState.
AnimationState Scripted(u64 start) { return {start, Animation::ATTACK, Direction::UP, 9}; }

struct AgentAITest : ::testing::Test {
    AgentTestWorld w;
    ecs::entity agent = w.Add({5.0f, 5.0f}, 0);
    component::AgentAI& ai = w.AI(agent);

    void Update(u64 tick = 1) { ai.Update(w.reg, agent, &w.tree, tick, AgentTestWorld::DT); }
};

TEST_F(AgentAITest, ABuiltAgentShowsIdleFacingDownUntilItsFirstUpdate)
{
    // Before any Update the agent shows the default state: tick 0, IDLE, facing DOWN, 4 ticks a
    // frame. Its one task is the idle base built with it, whose stand position is the spawn point
    // (5, 5).
    EXPECT_EQ(ai.GetAnimationState(), (AnimationState{0, Animation::IDLE, Direction::DOWN, 4}));
    ASSERT_EQ(ai.m_tasks.size(), 1u);
    EXPECT_EQ(ai.GetStandPos(), glm::vec2(5.0f, 5.0f));
}

TEST_F(AgentAITest, TheStackFollowsTheRunningTasksAnswerAndShowsTheNewTopInTheSameTick)
{
    w.RebuildTree();
    // The base (a shield-wall idle on its place) faces its place: the zero vector, RIGHT.
    const AnimationState base{0, Animation::IDLE, Direction::RIGHT, 3};
    struct Case {
        const char* name;
        Status answer;
        bool hand_over;
        size_t size_after;
        AnimationState shown;
    };
    // The state is read after the stack has changed in the same Update: a push shows the new task
    // (8) and a pop shows the base. A task that does not fit the status is ignored, so PUSH or
    // REPLACE without one keeps the running task, and POP with one still just pops.
    const Case cases[] = {
        {"continue keeps the task", Status::CONTINUE, false, 2, Scripted(7)},
        {"push runs the new task on top", Status::PUSH, true, 3, Scripted(8)},
        {"push without a task is ignored", Status::PUSH, false, 2, Scripted(7)},
        {"pop uncovers the base", Status::POP, false, 1, base},
        {"pop ignores a stray task", Status::POP, true, 1, base},
        {"replace swaps the running task", Status::REPLACE, true, 2, Scripted(8)},
        {"replace without a task keeps the running one", Status::REPLACE, false, 2, Scripted(7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // resize(1) keeps only the base, so each case starts from the base plus one scripted task
        // at tick 7.
        ai.m_tasks.resize(1);
        ai.m_tasks.push_back(std::make_unique<ScriptedTask>(7, c.answer, c.hand_over));
        Update();
        EXPECT_EQ(ai.m_tasks.size(), c.size_after);
        EXPECT_EQ(ai.GetAnimationState(), c.shown);
        // Whatever happens on top, the base stays the IdleShieldWall the world built.
        EXPECT_NE(dynamic_cast<AITask::IdleShieldWall*>(ai.m_tasks.front().get()), nullptr);
    }
}

// The top task would pop if it ran, but on a dead agent it is never updated: the stack keeps 2
// tasks and the hand-set animation state stays.
TEST_F(AgentAITest, ADeadAgentKeepsItsStackAndAnimation)
{
    auto task = std::make_unique<ScriptedTask>(7, Status::POP, false);
    ScriptedTask* running = task.get();
    ai.m_tasks.push_back(std::move(task));
    const AnimationState before{42, Animation::WALK, Direction::LEFT, 4};
    ai.m_animation_state = before;
    w.Kill(agent);
    Update();
    EXPECT_EQ(running->updates, 0);
    EXPECT_EQ(ai.m_tasks.size(), 2u);
    EXPECT_EQ(ai.GetAnimationState(), before);
}

// With no tasks, Update logs one warning and changes nothing, and the three top-kind queries then
// answer false instead of failing.
TEST_F(AgentAITest, AnEmptyStackOnlyWarns)
{
    ai.m_tasks.clear();
    const AnimationState before = ai.GetAnimationState();
    LogCapture log;
    Update();
    EXPECT_EQ(log.Text(), "Warning : empty agent ai task!");
    EXPECT_EQ(ai.GetAnimationState(), before);
    EXPECT_FALSE(ai.IsIdle());
    EXPECT_FALSE(ai.IsInCombat());
    EXPECT_FALSE(ai.IsMoving());
}

using AgentAIDeathTest = AgentAITest;

TEST_F(AgentAIDeathTest, StandPositionAndOrdersNeedAnIdleBase)
{
    // The threadsafe style runs each expected death in a freshly started copy of the test process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::function<void(component::AgentAI&)> uses[] = {
        [](component::AgentAI& a) { (void)a.GetStandPos(); },
        [](component::AgentAI& a) { a.SetStandPos({1.0f, 1.0f}); },
        [](component::AgentAI& a) { a.GoTo({1.0f, 1.0f}); },
    };
    // Each use must die twice: once on an empty stack, once on a base that is not an Idle kind.
    for (const auto& use : uses) {
        ai.m_tasks.clear();
        EXPECT_DEATH(use(ai), "task stack is empty");
        ai.m_tasks.push_back(std::make_unique<ScriptedTask>(0, Status::CONTINUE, false));
        EXPECT_DEATH(use(ai), "Base AITask is not of type AITask::Idle");
    }
}

TEST_F(AgentAITest, GoToClearsTheFightAndStartsAnOrderedMove)
{
    ai.m_tasks.push_back(std::make_unique<AITask::AttackMove>(11, glm::vec2(1.0f, 1.0f), 15));
    ai.m_tasks.push_back(std::make_unique<AITask::MeleeCombat>(12, agent, glm::vec2(1.0f, 1.0f)));
    const AITask::TaskInterface* base = ai.m_tasks.front().get();
    ASSERT_TRUE(ai.IsInCombat());

    // GoTo is expected to drop everything above the base, keep the base object itself, set the
    // stand position, and push a ShieldWallMove with start tick 0, check interval 15 and no delay.
    ai.GoTo({20.0f, -3.0f});

    ASSERT_EQ(ai.m_tasks.size(), 2u);
    EXPECT_EQ(ai.m_tasks.front().get(), base);
    EXPECT_EQ(ai.GetStandPos(), glm::vec2(20.0f, -3.0f));
    const auto* move = dynamic_cast<const AITask::ShieldWallMove*>(ai.m_tasks.back().get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_start_tick, 0u);
    EXPECT_EQ(move->m_goal, glm::vec2(20.0f, -3.0f));
    EXPECT_EQ(move->m_check_interval, 15u);
    EXPECT_EQ(move->m_delay, 0u);
    EXPECT_TRUE(ai.IsMoving());
}

// The stand position changes in both cases, but the move's goal follows only while the move is the
// top task.
TEST_F(AgentAITest, SetStandPosRetargetsOnlyARunningShieldWallMove)
{
    ai.GoTo({1.0f, 1.0f});
    ai.SetStandPos({2.0f, 2.0f});
    EXPECT_EQ(ai.GetStandPos(), glm::vec2(2.0f, 2.0f));
    auto* move = dynamic_cast<AITask::ShieldWallMove*>(ai.m_tasks.back().get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_goal, glm::vec2(2.0f, 2.0f));

    // A fight on top of the move hides it: the move keeps its goal.
    ai.m_tasks.push_back(std::make_unique<AITask::MeleeCombat>(3, agent, glm::vec2(0.0f)));
    ai.SetStandPos({3.0f, 3.0f});
    EXPECT_EQ(ai.GetStandPos(), glm::vec2(3.0f, 3.0f));
    EXPECT_EQ(move->m_goal, glm::vec2(2.0f, 2.0f));
}

// The three queries look only at the top task's run-time type: the three Idle kinds count as idle,
// the three moves as moving, the three combats as in combat, and any other type as none.
TEST_F(AgentAITest, TopTaskKindsCountByRunTimeType)
{
    const glm::vec2 p(0.0f);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<AITask::TaskInterface>()> make;
        bool idle, combat, moving;
    };
    const Case cases[] = {
        {"Idle", [&] { return std::make_unique<AITask::Idle>(0, p); }, true, false, false},
        {"IdleShieldWall", [&] { return std::make_unique<AITask::IdleShieldWall>(0, p); }, true, false, false},
        {"IdleRanged", [&] { return std::make_unique<AITask::IdleRanged>(0, p); }, true, false, false},
        {"Move", [&] { return std::make_unique<AITask::Move>(0, p); }, false, false, true},
        {"AttackMove", [&] { return std::make_unique<AITask::AttackMove>(0, p, 15); }, false, false, true},
        {"ShieldWallMove", [&] { return std::make_unique<AITask::ShieldWallMove>(0, p, 15, 0); }, false, false, true},
        {"MeleeCombat", [&] { return std::make_unique<AITask::MeleeCombat>(0, agent, p); }, false, true, false},
        {"ShieldWallCombat", [&] { return std::make_unique<AITask::ShieldWallCombat>(0, agent, p, p); }, false, true,
         false},
        {"RangedCombat", [&] { return std::make_unique<AITask::RangedCombat>(0, agent); }, false, true, false},
        {"another kind", [&] { return std::make_unique<ScriptedTask>(0, Status::CONTINUE, false); }, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ai.m_tasks.resize(1);
        ai.m_tasks.push_back(c.make());
        EXPECT_EQ(ai.IsIdle(), c.idle);
        EXPECT_EQ(ai.IsInCombat(), c.combat);
        EXPECT_EQ(ai.IsMoving(), c.moving);
    }
}

} // namespace
