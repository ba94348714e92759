/*
 * Checks that an agent go-to order pushed through the test world's command queue, whose delay is
 * 15 ticks, changes the agent's AI only in its stamped tick, and then leaves a shield-wall move
 * toward the goal.
 */
#include "Simulation/FieldSim/Server/SimCommandSteps.h"

#include <gtest/gtest.h>

#include "Simulation/FieldSim/Server/Entities/Agent/AI/MovementTask.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AgentTestWorld.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

TEST(AgentOrder, SendsTheAgentToItsGoalAtTheStampedTick)
{
    SimTestWorld sim;
    AgentBuilder soldier = AgentTestWorld::Soldier(0);
    soldier.SetPosition({10.0f, 10.0f, 0.0f});
    const ecs::entity agent = soldier.Build(sim.reg);
    auto& mind = sim.reg.get<component::AgentAI>(agent);

    // Executing tick 40 first makes it the last executed tick, so the order pushed next is stamped
    // 40 + 15 = 55.
    SimContext first = sim.Context(40);
    sim.cmds.Execute(first);
    sim.cmds.Push(SimCommandAgentGoTo{agent, {25.0f, 12.0f}});
    for (u64 t = 41; t < 55; ++t) {
        SimContext ctx = sim.Context(t);
        sim.cmds.Execute(ctx);
    }
    // The built soldier starts with one task, and none is added through tick 54.
    EXPECT_EQ(mind.m_tasks.size(), 1u) << "not before its tick";

    SimContext due = sim.Context(55);
    sim.cmds.Execute(due);
    ASSERT_EQ(mind.m_tasks.size(), 2u);
    EXPECT_EQ(mind.GetStandPos(), glm::vec2(25.0f, 12.0f));
    const auto* move = dynamic_cast<const AITask::ShieldWallMove*>(mind.m_tasks.back().get());
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->m_goal, glm::vec2(25.0f, 12.0f));
}

} // namespace
