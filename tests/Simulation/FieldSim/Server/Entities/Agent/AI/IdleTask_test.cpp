/*
 * Checks the three idle tasks, which are Idle, IdleShieldWall and IdleRanged, by driving one
 * Update at a time in a small AgentTestWorld and reading the task each one hands over. Each case
 * places an agent relative to its post and may add an enemy. It then rebuilds the agents tree and
 * calls Update at a chosen tick. The returned TaskResult is compared by kind and then field by
 * field. Further tests cover the braking force, the facing reported by GetAnimationState, and the
 * death that follows when no tree is given.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AI/IdleTask.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/TaskKinds.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/Steering.h"

namespace {

// The post every idle task here is built with; drifts, goals and stand positions are all measured
// from it.
const glm::vec2 PLACE(10.0f, 10.0f);

// Selects which idle class NewIdleTask builds, so one table can cover all three.
enum class Base { PLAIN, SHIELD_WALL, RANGED };

// Hands back the derived task through an Idle pointer, always with start tick 0, so that every
// case calls the same Update.
std::unique_ptr<AITask::Idle> NewIdleTask(Base base)
{
    switch (base) {
    case Base::PLAIN: return std::make_unique<AITask::Idle>(0, PLACE);
    case Base::SHIELD_WALL: return std::make_unique<AITask::IdleShieldWall>(0, PLACE);
    case Base::RANGED: return std::make_unique<AITask::IdleRanged>(0, PLACE);
    }
    // Reached only for a Base value outside the three enumerators.
    return nullptr;
}

// Melee reach 1 for everyone; the archer's bow reaches 10.
TEST(IdleTask, SearchesOnItsRhythmAndPicksTheRightHandOver)
{
    // One row per situation; pushed is the TaskKind name of the expected hand-over, with "none"
    // when the task carries on.
    struct Case {
        const char* name;
        Base base;
        glm::vec2 drift;                    // agent's offset from its place
        std::optional<glm::vec2> enemy;     // enemy's offset from the agent
        u64 tick;
        std::string pushed;
    };
    // Read together, the rows pin the rules. Walking back starts somewhere between 0.25 and 0.31
    // from the post. A plain base sees an enemy only when it is strictly closer than twice the
    // reach of 1, so 2.0 is missed. A shield wall sees one only within its reach. Ticks 0, 30 and
    // 60 are search ticks and 31 is not. The bow fires at 60 but not at 30, and not at exactly 10.
    // A fight beats walking back, and walking back beats shooting.
    const Case cases[] = {
        {"on its place, nobody near", Base::PLAIN, {0.0f, 0.0f}, {}, 30, "none"},
        {"0.25 from its place stays", Base::PLAIN, {0.25f, 0.0f}, {}, 30, "none"},
        {"0.31 from its place walks back", Base::PLAIN, {0.31f, 0.0f}, {}, 30, "AttackMove"},
        {"shield wall walks back in step", Base::SHIELD_WALL, {0.0f, -0.31f}, {}, 30, "ShieldWallMove"},
        {"an enemy exactly at twice the reach is not seen", Base::PLAIN, {}, glm::vec2(2.0f, 0.0f), 30, "none"},
        {"an enemy within twice the reach", Base::PLAIN, {}, glm::vec2(1.5f, 0.0f), 30, "MeleeCombat"},
        {"the shield wall ignores it", Base::SHIELD_WALL, {}, glm::vec2(1.5f, 0.0f), 30, "none"},
        {"the shield wall meets one within reach", Base::SHIELD_WALL, {}, glm::vec2(0.0f, 0.9f), 30,
         "ShieldWallCombat"},
        {"a fight wins over walking back", Base::PLAIN, {0.5f, 0.0f}, glm::vec2(1.5f, 0.0f), 60, "MeleeCombat"},
        {"between searches it only brakes", Base::PLAIN, {0.5f, 0.0f}, glm::vec2(0.5f, 0.0f), 31, "none"},
        {"tick 0 is a search tick", Base::PLAIN, {}, glm::vec2(0.5f, 0.0f), 0, "MeleeCombat"},
        {"an archer shoots on the ranged rhythm", Base::RANGED, {}, glm::vec2(5.0f, 0.0f), 60, "RangedCombat"},
        {"but not on a melee-only search tick", Base::RANGED, {}, glm::vec2(5.0f, 0.0f), 30, "none"},
        {"nor beyond the bow", Base::RANGED, {}, glm::vec2(0.0f, 10.0f), 60, "none"},
        {"an archer fights hand to hand first", Base::RANGED, {}, glm::vec2(1.5f, 0.0f), 60, "MeleeCombat"},
        {"an archer walks back before shooting", Base::RANGED, {0.31f, 0.0f}, glm::vec2(5.0f, 0.0f), 60,
         "AttackMove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTestWorld w;
        const glm::vec2 at = PLACE + c.drift;
        // Every agent carries a bow of reach 10 so that the RANGED base has a weapon to read; the
        // task under test is the one NewIdleTask builds, not the agent's own AI.
        const ecs::entity agent = w.Add(at, 0, 10.0f);
        ecs::entity enemy = ecs::null;
        // The enemy offset is taken from the drifted position, so the agent-to-enemy distance is
        // exactly c.enemy.
        if (c.enemy) enemy = w.Add(at + *c.enemy, 1);
        // The tree holds only the agents present when it is rebuilt, so this must follow both Add
        // calls or the search finds nobody.
        w.RebuildTree();
        auto idle = NewIdleTask(c.base);

        AITask::TaskResult r = idle->Update(w.reg, agent, c.tick, AgentTestWorld::DT, &w.tree);

        // Uses ASSERT so that a wrong or missing hand-over stops the case before the casts below
        // read it.
        ASSERT_EQ(TaskKind(r.new_task.get()), c.pushed);
        if (!r.new_task) {
            EXPECT_EQ(r.status, AITask::Status::CONTINUE);
            continue;
        }
        EXPECT_EQ(r.status, AITask::Status::PUSH);
        // A pushed task starts on the tick after the one that created it, for example 30 gives 31.
        EXPECT_EQ(r.new_task->m_start_tick, c.tick + 1);
        if (auto* fight = dynamic_cast<AITask::MeleeCombat*>(r.new_task.get())) {
            EXPECT_EQ(fight->m_target, enemy);
            // The melee fight keeps the post as its stand position even when the agent has drifted
            // 0.5 from it.
            EXPECT_EQ(fight->m_stand_pos, PLACE);
        }
        if (auto* wall = dynamic_cast<AITask::ShieldWallCombat*>(r.new_task.get())) {
            // The shield-wall fight holds where the agent stands now, not its post.
            EXPECT_EQ(wall->m_wall_pos, at);
        }
        if (auto* shot = dynamic_cast<AITask::RangedCombat*>(r.new_task.get())) {
            EXPECT_EQ(shot->m_target, enemy);
        }
        if (auto* move = dynamic_cast<AITask::AttackMove*>(r.new_task.get())) {
            EXPECT_EQ(move->m_goal, PLACE);
            EXPECT_EQ(move->m_check_interval, 15u);
        }
        if (auto* move = dynamic_cast<AITask::ShieldWallMove*>(r.new_task.get())) {
            EXPECT_EQ(move->m_goal, PLACE);
            EXPECT_EQ(move->m_check_interval, 15u);
            EXPECT_EQ(move->m_delay, 30u);
        }
    }
}

// An archer of a division sent against another: it shoots a soldier of that division whenever one
// stands within its bow's reach, though another enemy stands nearer, and any enemy otherwise.
TEST(IdleTask, AnArcherShootsTheDivisionItsOwnWasSentAgainst)
{
    // ordered_at places the single soldier of the targeted division; ordered_dead kills it before
    // the Update.
    struct Case {
        const char* name;
        glm::vec2 ordered_at; // offset from the archer of the one soldier of the division sent against
        bool ordered_dead;
        bool expect_ordered;
    };
    const Case cases[] = {
        {"the ordered division within reach, another enemy nearer", {8.0f, 0.0f}, false, true},
        {"just inside the bow's reach", {0.0f, -9.99f}, false, true},
        {"the ordered division beyond the bow: the nearer enemy", {12.0f, 0.0f}, false, false},
        {"its soldier within reach fallen: the nearer enemy", {8.0f, 0.0f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTestWorld w;
        const ecs::entity archer = w.Add(PLACE, 0, 10.0f);
        // Bare entities serve only as division ids: own for the archer's division and ordered for
        // the one it is sent against.
        const ecs::entity own = w.reg.create();
        const ecs::entity ordered = w.reg.create();
        // Division-level orders: the archer division is in SHOOTING state and aims at the ordered
        // division.
        DivisionArcherAI orders(10.0f);
        orders.m_state = DivisionArcherAI::State::SHOOTING;
        orders.m_target = ordered;
        w.reg.emplace<Division>(own, std::vector<ecs::entity>{archer}, 0, 0, DivisionAI(orders),
                                Formation(Segment(PLACE, PLACE + glm::vec2(1.0f, 0.0f)), 1, 1.0f));
        // Without this link the idle task has no division orders to read.
        w.reg.get<component::Team>(archer).division = own;
        // A team-1 enemy 3 away, nearer than the ordered soldier in every row, so the expected
        // target shows which rule won.
        const ecs::entity nearer = w.Add(PLACE + glm::vec2(-3.0f, 0.0f), 1);
        const ecs::entity target = w.Add(PLACE + c.ordered_at, 1);
        w.reg.get<component::Team>(target).division = ordered;
        w.reg.emplace<Division>(ordered, std::vector<ecs::entity>{target}, 1, 0, DivisionAI(DivisionInfantryAI()),
                                Formation(Segment(PLACE + c.ordered_at, PLACE + c.ordered_at + glm::vec2(1.0f, 0.0f)), 1, 1.0f));
        w.RebuildTree();
        // The kill comes after RebuildTree, so the fallen soldier stays in the tree; the row
        // checks that a dead target is passed over anyway.
        if (c.ordered_dead) w.Kill(target);
        AITask::IdleRanged idle(0, PLACE);

        // Tick 60 is a ranged search tick, so some shot is always expected.
        const AITask::TaskResult r = idle.Update(w.reg, archer, 60, AgentTestWorld::DT, &w.tree);

        const auto* shot = dynamic_cast<const AITask::RangedCombat*>(r.new_task.get());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->m_target, c.expect_ordered ? target : nearer);
    }
}

// Covers tick 29 and tick 30, a search tick, to show that braking happens on both.
TEST(IdleTask, BrakesEveryTick)
{
    for (u64 tick : {29u, 30u}) {
        SCOPED_TRACE(tick);
        AgentTestWorld w;
        const ecs::entity agent = w.Add(PLACE, 0);
        w.Body(agent).velocity = {3.0f, 0.0f};
        w.Body(agent).mass = 2.0f;
        // A force already present on the body; the check below expects the brake to be added to
        // it, not to replace it.
        w.Body(agent).force = {1.0f, 1.0f};
        w.RebuildTree();
        AITask::IdleShieldWall idle(0, PLACE);
        idle.Update(w.reg, agent, tick, AgentTestWorld::DT, &w.tree);
        // The brake is scaled by the mass of 2; it acts only along x, so y stays at the pre-set 1.
        const glm::vec2 brake = Brake({3.0f, 0.0f}, AgentTestWorld::DT) * 2.0f;
        EXPECT_FLOAT_EQ(w.Body(agent).force.x, 1.0f + brake.x);
        EXPECT_FLOAT_EQ(w.Body(agent).force.y, 1.0f);
    }
}

// Each idle base faces from where the agent stands toward its post.
TEST(IdleTask, FacesItsPlace)
{
    struct Case {
        glm::vec2 drift;
        Direction facing;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, Direction::RIGHT}, // on the place: the zero vector
        {{0.0f, -2.0f}, Direction::DOWN}, // the place lies below (+y)
        {{2.0f, 0.0f}, Direction::LEFT},
    };
    for (const Case& c : cases) {
        AgentTestWorld w;
        const ecs::entity agent = w.Add(PLACE + c.drift, 0);
        for (Base base : {Base::PLAIN, Base::SHIELD_WALL, Base::RANGED}) {
            auto idle = NewIdleTask(base);
            // All three bases must report the same state; the start tick 0 matches the one
            // NewIdleTask gives.
            EXPECT_EQ(idle->GetAnimationState(w.reg, agent), (AITask::AnimationState{0, Animation::IDLE, c.facing, 3}));
        }
    }
}

TEST(IdleTaskDeathTest, NeedsTheAgentsTree)
{
    // The threadsafe style re-runs the test in a fresh process, which gtest advises for death
    // tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AgentTestWorld w;
    const ecs::entity agent = w.Add(PLACE, 0);
    AITask::Idle idle(0, PLACE);
    // Tick 31 is no search tick, yet Update still dies, so the tree is checked on every call and
    // not only when searching.
    EXPECT_DEATH(idle.Update(w.reg, agent, 31, AgentTestWorld::DT, nullptr), "kd_tree = nullptr");
}

} // namespace
