/*
 * Checks how agent move orders are planned: agents matched to slots along a drawn front, refusal
 * with a warning once a selection is above AGENT_ORDER_CAP, an empty plan for no agents, and
 * random goals folded onto a 1000 by 1000 square.
 */
#include "Simulation/FieldSim/Client/AgentOrders.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/Log.h"

namespace {

TEST(AgentOrders, EachAgentTakesTheNearestFreeSlot) {
    // Three agents standing just behind the slots of a front from (0, 0) to (3, 0), listed out of order.
    const std::vector<glm::vec2> agents{{2.5f, 1.0f}, {0.5f, 1.0f}, {1.5f, 1.0f}};
    // The expected slots sit at x 0.5, 1.5 and 2.5 with y 0.5, so the nearest slot to each agent
    // lies straight below it and every goal keeps its agent's own x.
    const auto goals = PlanAgentOrder({{0, 0}, {3, 0}}, agents);
    ASSERT_TRUE(goals.has_value());
    ASSERT_EQ(goals->size(), 3u);
    std::set<std::size_t> ordered;
    for (const AgentGoal& g : *goals) {
        ordered.insert(g.agent);
        EXPECT_NEAR(g.goal.x, agents[g.agent].x, 1e-5f) << "agent " << g.agent;
        EXPECT_NEAR(g.goal.y, 0.5f, 1e-5f) << "agent " << g.agent;
    }
    EXPECT_EQ(ordered.size(), 3u) << "every agent ordered once";
}

TEST(AgentOrders, TooManyAgentsAreRefusedWithALogLine) {
    LogCapture log;
    EXPECT_TRUE(AgentOrderAllowed(AGENT_ORDER_CAP));
    EXPECT_TRUE(log.Text().empty());
    EXPECT_FALSE(AgentOrderAllowed(AGENT_ORDER_CAP + 1));
    EXPECT_EQ(log.Text(), "CLIENT WARN: Order refused: 1001 agents selected, at most 1000 can be ordered at once\n");

    // A whole army in the box: no cost matrix is built, nothing is ordered.
    log.Clear();
    const std::vector<glm::vec2> crowd(20000, glm::vec2{1, 1});
    // 20000 agents is far past the cap, so the plan returns no value at all rather than an empty
    // list of goals.
    EXPECT_FALSE(PlanAgentOrder({{0, 0}, {100, 0}}, crowd).has_value());
    EXPECT_TRUE(log.Contains("CLIENT WARN: Order refused: 20000 agents"));
}

TEST(AgentOrders, NoAgentsNoGoals) {
    const auto goals = PlanAgentOrder({{0, 0}, {3, 0}}, {});
    ASSERT_TRUE(goals.has_value());
    EXPECT_TRUE(goals->empty());
}

TEST(AgentOrders, RandomGoToGoalsStayOnTheThousandSquare) {
    struct Case {
        int first, second;
        glm::vec2 goal;
    };
    // The expected goals fold every input into 0 to 999: 1234 gives 234, 2147483647 gives 647, and
    // the negatives -1 and -1001 both give 999.
    const Case cases[] = {{0, 0, {0, 0}}, {1234, 999, {234, 999}}, {2147483647, 1000, {647, 0}}, {-1, -1001, {999, 999}}};
    for (const Case& c : cases) EXPECT_EQ(RandomGoToGoal(c.first, c.second), c.goal) << c.first << ", " << c.second;
}

}  // namespace
