/*
 * Runs ServerOrderWorld against a real FieldSimServer registry. Its queries read divisions,
 * agents, teams and positions. Its Push calls put commands on the server's queue. The fixture
 * places a player division, an enemy division and a stray entity that is no division. The last
 * test drives BattleOrders through the world for one right click and checks that exactly one
 * attack is queued.
 */
#include "Simulation/FieldSim/Client/ServerOrderWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Client/BattleOrders.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"

namespace {

// A player division of three agents round (10, 10), an enemy division of two round (50, 50), and a
// lone entity with a position that belongs to no division.
class ServerOrderWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        mine = AddDivision(0, {{9, 10}, {10, 10}, {11, 10}});
        enemy = AddDivision(1, {{50, 50}, {51, 50}});
        stray = reg().create();
        // The stray has a position but no Division and no Team, so rectangle queries may find it
        // but team and packing queries must reject it.
        reg().emplace<component::position>(stray, 30.0f, 30.0f, 0.0f);
    }

    ecs::registry& reg() { return server.GetRegistry(); }

    // Each agent gets a position, 10 health and a Team that points back at its division. The
    // formation's front starts at the first point and is one unit per agent long.
    ecs::entity AddDivision(i32 team, const std::vector<glm::vec2>& at) {
        const ecs::entity division = reg().create();
        std::vector<ecs::entity> agents;
        for (const glm::vec2 p : at) {
            const ecs::entity a = reg().create();
            reg().emplace<component::position>(a, p.x, p.y, 0.0f);
            reg().emplace<component::Health>(a, 10);
            reg().emplace<component::Team>(a, component::Team{team, division});
            agents.push_back(a);
        }
        const auto n = static_cast<i32>(agents.size());
        reg().emplace<Division>(division, Division(agents, team, DivisionType::INFANTRY, DivisionAI{},
                                                   Formation({at.front(), at.front() + glm::vec2{static_cast<float>(n), 0}}, n, 1.0f)));
        return division;
    }

    std::vector<std::string> QueuedNames() const {
        std::vector<std::string> names;
        for (const SimCommandEntry& e : server.GetCommandQueue()) names.push_back(SimCommandName(e.command));
        return names;
    }

    // Members are built in declaration order, and each of these takes the one above it, so the
    // order must stay.
    Module module;
    FieldSimServer server{module};
    ServerOrderWorld world{server};
    ecs::entity mine{}, enemy{}, stray{};
};

TEST_F(ServerOrderWorldTest, QueriesReadTheBattleWorld) {
    // The rectangle 0 to 20 holds only the player's agents.
    EXPECT_EQ(world.DivisionsInRect({0, 0, 20, 20}), std::vector<ecs::entity>{mine});
    EXPECT_EQ(world.AgentsInRect({0, 0, 20, 20}).size(), 3u);
    EXPECT_EQ(world.DivisionTeam(mine), 0);
    EXPECT_EQ(world.DivisionTeam(enemy), 1);
    EXPECT_EQ(world.DivisionTeam(stray), -1) << "not a division";
    const ecs::entity first_agent = reg().get<Division>(mine).GetAgents().front();
    EXPECT_EQ(world.AgentPosition(first_agent), glm::vec2(9, 10));
}

TEST_F(ServerOrderWorldTest, PackingSharesTheArrowAmongTheDivisionsOnly) {
    // The result keeps the order of the division entities passed in.
    const std::vector<std::pair<ecs::entity, Segment>> fronts = world.PackDivisions({{0, 0}, {4, 0}}, {mine, stray, enemy});
    ASSERT_EQ(fronts.size(), 2u) << "the stray entity is no division and gets no front";
    EXPECT_EQ(fronts[0].first, mine);
    EXPECT_EQ(fronts[1].first, enemy);
    // The two fronts together use the whole 4-unit arrow.
    EXPECT_NEAR(fronts[0].second.Length() + fronts[1].second.Length(), 4.0f, 1e-3f);

    EXPECT_TRUE(world.PackDivisions({{3, 3}, {3, 3}}, {mine, enemy}).empty()) << "an arrow without length";
    EXPECT_TRUE(world.PackDivisions({{0, 0}, {10, 0}}, {stray}).empty());
}

TEST_F(ServerOrderWorldTest, OrdersReachTheCommandQueue) {
    world.PushReform(mine, {{0, 0}, {4, 0}});
    world.PushAttack(mine, enemy);
    world.PushAgentGoTo(reg().get<Division>(mine).GetAgents().front(), {5, 5});
    std::vector<std::string> names = QueuedNames();
    // Only which commands were queued is checked, not their order, so the names are sorted first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AgentGoTo", "DivisionAttack", "DivisionReform"}));
    // Each command is scheduled COMMAND_DELAY ticks after the current tick.
    for (const SimCommandEntry& e : server.GetCommandQueue()) EXPECT_EQ(e.exec_tick, server.GetTick() + FieldSimServer::COMMAND_DELAY);
}

TEST_F(ServerOrderWorldTest, ARightClickOnTheEnemyThroughTheWorldGivesOneAttack) {
    // The order logic on the real world: the player's division selected, a click over the enemy.
    Camera camera({0, 0, 100}, 1900, 1000);
    // View size equal to the display gives one world unit per pixel.
    camera.SetViewSize({1900, 1000});
    std::vector<ecs::entity> divisions{mine}, agents;
    std::vector<DeckEntry> deck(1);
    deck[0].division = mine;
    const Formation formation = reg().get<Division>(mine).GetFormation();
    OrderState state{divisions, agents, deck, std::span<const Formation>(&formation, 1)};
    BattleOrders orders;
    DragInput right;
    // The cursor sits between the enemy agents at (50, 50) and (51, 50).
    right.mouse_world = {50.5f, 50.0f};
    right.mouse_screen = {50.5f, 50.0f};
    right.pressed = right.held = true;
    right.dt = 0.016f;
    // The first update is the frame the button goes down. The second is the release that completes
    // the click.
    orders.Update({}, right, camera, world, state);
    right.pressed = right.held = false;
    right.released = true;
    orders.Update({}, right, camera, world, state);
    // A click on an enemy gives an attack and no reform.
    EXPECT_EQ(QueuedNames(), std::vector<std::string>{"DivisionAttack"});
}

}  // namespace
