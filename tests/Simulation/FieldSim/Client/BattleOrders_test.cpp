/*
 * Drives BattleOrders frame by frame against a recording OrderWorld and checks the commands it
 * pushes and the selections it leaves. Each scenario is a list of frames of pointer position and
 * button state; the test turns them into left and right DragInput with pressed and released edges,
 * rebuilds an OrderState over the selection vectors, and calls Update once per frame. FakeWorld
 * answers rectangle queries from fixed maps and writes every reform, attack, go-to and instant
 * reform into one log, so the order of commands and their targets can be compared as strings.
 */
#include "Simulation/FieldSim/Client/BattleOrders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Engine/ThreadRand.h"
#include "support/EntityAt.h"

namespace {

// Entity to its index, so commands and selections compare as plain numbers.
u32 I(ecs::entity e) { return ecs::to_index(e); }

// Player divisions 1 and 2, enemy division 7, each standing on one point; agents 101..103 on a row.
class FakeWorld : public OrderWorld {
public:
    struct Body {
        glm::vec2 at;
        int team;
    };
    // Divisions 1 and 2 are team 0 and division 7 is team 1; the scenarios treat team 0 as the
    // player's and 7 as the enemy.
    std::map<u32, Body> divisions{{1, {{10, 10}, 0}}, {2, {{20, 10}, 0}}, {7, {{50, 50}, 1}}};
    // Agents 101, 102 and 103 stand one unit apart at x 10, 11 and 12 on y 20, so a box can take
    // two of them and leave the third.
    std::map<u32, glm::vec2> agents{{101, {10, 20}}, {102, {11, 20}}, {103, {12, 20}}};
    // Returned by InstantReform; false makes the deployment case see a refusal.
    bool instant_result = true;
    std::vector<std::string> log;  // every command and instant reform, in order
    std::vector<Segment> fronts;   // of the reform orders
    std::vector<glm::vec2> goals;  // of the agent orders

    // Every division whose point lies in r, in id order because std::map iterates by key.
    std::vector<ecs::entity> DivisionsInRect(const Rect& r) override {
        std::vector<ecs::entity> out;
        for (const auto& [id, body] : divisions)
            if (r.Contains(body.at)) out.push_back(E(id));
        return out;
    }
    std::vector<ecs::entity> AgentsInRect(const Rect& r) override {
        std::vector<ecs::entity> out;
        for (const auto& [id, at] : agents)
            if (r.Contains(at)) out.push_back(E(id));
        return out;
    }
    // std::map::at throws for an id not in divisions, so only known divisions may be asked for
    // their team.
    int DivisionTeam(ecs::entity d) override { return divisions.at(I(d)).team; }
    // Agents with no entry read as the origin instead of throwing; the 1001-agent test uses ids
    // that are not in the map.
    glm::vec2 AgentPosition(ecs::entity a) override { return agents.count(I(a)) ? agents.at(I(a)) : glm::vec2{0, 0}; }
    // Equal pieces in selection order; enough for the order logic, which only passes them on.
    std::vector<std::pair<ecs::entity, Segment>> PackDivisions(const Segment& arrow, const std::vector<ecs::entity>& ids) override {
        std::vector<std::pair<ecs::entity, Segment>> out;
        // Divided by at least 1 so an empty id list gives no division by zero; with the arrow (0,
        // 30) to (15, 30) and two ids the step is (7.5, 0) and the pieces run 0 to 7.5 and 7.5 to
        // 15.
        const glm::vec2 step = (arrow.b - arrow.a) / static_cast<float>(std::max<std::size_t>(1, ids.size()));
        for (std::size_t i = 0; i < ids.size(); ++i)
            out.push_back({ids[i], {arrow.a + step * static_cast<float>(i), arrow.a + step * static_cast<float>(i + 1)}});
        return out;
    }
    // Logs only the number of pieces, so the deployment cases check that one call was made
    // covering both selected divisions.
    bool InstantReform(const std::vector<std::pair<ecs::entity, Segment>>& f) override {
        log.push_back("instant " + std::to_string(f.size()));
        return instant_result;
    }
    void PushReform(ecs::entity d, const Segment& front) override {
        log.push_back("reform " + std::to_string(I(d)));
        fronts.push_back(front);
    }
    void PushAttack(ecs::entity d, ecs::entity target) override {
        log.push_back("attack " + std::to_string(I(d)) + "->" + std::to_string(I(target)));
    }
    void PushAgentGoTo(ecs::entity a, glm::vec2 goal) override {
        // Every goal the orders produce must be finite; the check runs at the moment of the push.
        EXPECT_TRUE(std::isfinite(goal.x) && std::isfinite(goal.y));
        goals.push_back(goal);
        log.push_back("goto " + std::to_string(I(a)));
    }
};

// One frame: the pointer in world units and the two buttons, plus the rest of the frame's input.
struct OrderStep {
    // Pointer position in world units; the screen position is this scaled by 10.
    glm::vec2 world;
    bool left = false;
    bool right = false;
    // Frame length in seconds; the stationary-hold cases stretch frames to 0.3 s.
    float dt = 0.05f;
    bool escape = false;
    // Set when the GUI wants the mouse this frame.
    bool gui = false;
    bool ctrl = false;
};

// Scenarios are written positionally, so the order of these fields is the order of values in each
// initializer, and trailing ones take the defaults shown.
struct OrderScenario {
    const char* name;
    std::vector<u32> selected_before;
    std::vector<OrderStep> steps;
    std::vector<std::string> commands;
    std::vector<u32> selected_after;
    bool select_agents = false;
    bool select_all_divs = false;
    bool instant_reform = false;
    bool instant_result = true;
    const char* log_line = nullptr;
    std::vector<u32> agents_before = {};
    std::vector<u32> agents_after = {};
    int reformed_at_once = 0;  // frames whose Update reported divisions moved at once
};

// Frames holding the right button from `from` and dragging to `to` over 0.2 s, then releasing.
std::vector<OrderStep> RightDrag(glm::vec2 from, glm::vec2 to, bool escape_midway = false) {
    // Four frames: the press at from, the midpoint after 0.1 s where Escape may be pressed, the
    // end point after another 0.1 s, then the release at to; the first frame keeps the default
    // 0.05 s.
    return {{from, false, true}, {(from + to) * 0.5f, false, true, 0.1f, escape_midway}, {to, false, true, 0.1f}, {to, false, false}};
}

TEST(BattleOrders, FrameSequences) {
    const glm::vec2 enemy{50, 50};
    // Each entry gives the name, selection before, frames, expected commands and selection after,
    // then optionally agent mode, Select all divs, instant re-form, the instant re-form result, an
    // expected log line, and the agent selection before and after. For example the box (5, 5) to
    // (25, 15) holds divisions 1 at (10, 10) and 2 at (20, 10) but not 7 at (50, 50), and the box
    // (9, 19) to (11.5, 21) holds agents 101 and 102 but not 103.
    const OrderScenario scenarios[] = {
        {"a box selects the player's divisions",
         {},
         {{{5, 5}, true}, {{15, 8}, true}, {{25, 15}, true}, {{25, 15}}},
         {},
         {1, 2}},
        {"Ctrl adds to the selection",
         {1},
         {{{15, 5}, true, false, 0.05f, false, false, true}, {{25, 15}, true, false, 0.05f, false, false, true}, {{25, 15}, false, false, 0.05f, false, false, true}},
         {},
         {1, 2}},
        {"a box around the selected division alone changes nothing",
         {1},
         {{{5, 5}, true}, {{15, 15}, true}, {{15, 15}}},
         {},
         {1}},
        {"a box around an enemy selects nothing",
         {1},
         {{{45, 45}, true}, {{55, 55}, true}, {{55, 55}}},
         {},
         {}},
        {"with \"Select all divs\" it selects the enemy",
         {},
         {{{45, 45}, true}, {{55, 55}, true}, {{55, 55}}},
         {},
         {7},
         false,
         true},
        {"Escape during the box changes nothing",
         {1},
         {{{15, 5}, true}, {{25, 15}, true, false, 0.05f, true}, {{25, 15}}},
         {},
         {1}},
        {"a left press over a window selects nothing",
         {1},
         {{{15, 5}, true, false, 0.05f, false, true}, {{25, 15}, true}, {{25, 15}}},
         {},
         {1}},
        {"a drawn front re-forms every selected division, in selection order",
         {2, 1},
         RightDrag({0, 30}, {15, 30}),
         {"reform 2", "reform 1"},
         {2, 1}},
        {"a right click on an enemy makes every selected division attack it",
         {1, 2},
         {{enemy, false, true}, {enemy}},
         {"attack 1->7", "attack 2->7"},
         {1, 2}},
        {"a quick right drag from an enemy attacks it, wherever it ends, and never re-forms",
         {1, 2},
         {{enemy, false, true}, {{0, 30}, false, true, 0.05f}, {{0, 30}}},
         {"attack 1->7", "attack 2->7"},
         {1, 2}},
        {"a quick right drag from open ground that ends on an enemy attacks nothing: a click acts where it was pressed",
         {1, 2},
         {{{0, 30}, false, true}, {enemy, false, true, 0.05f}, {enemy}},
         {},
         {1, 2}},
        {"the target itself does not attack",
         {1, 7},
         {{enemy, false, true}, {enemy}},
         {"attack 1->7"},
         {1, 7},
         false,
         true},
        {"a stationary hold on open ground gives no order",
         {1, 2},
         {{{0, 30}, false, true}, {{0, 30}, false, true, 0.3f}, {{0, 30}, false, true, 0.3f}, {{0, 30}}},
         {},
         {1, 2}},
        {"a stationary hold on an enemy is a click: attack",
         {1},
         {{enemy, false, true}, {enemy, false, true, 0.3f}, {enemy}},
         {"attack 1->7"},
         {1}},
        {"Escape during the arrow: no order, even released on an enemy",
         {1, 2},
         RightDrag({0, 30}, enemy, true),
         {},
         {1, 2}},
        {"a right press over a window does nothing, even released on an enemy",
         {1},
         {{enemy, false, true, 0.05f, false, true}, {enemy, false, true}, {enemy}},
         {},
         {1}},
        {"a right click released over a window does not attack",
         {1},
         {{enemy, false, true}, {enemy, false, false, 0.05f, false, true}},
         {},
         {1}},
        {"with nothing selected a drawn front gives no order",
         {},
         RightDrag({0, 30}, {15, 30}),
         {},
         {}},
        {"deployment: the fronts go to the instant re-form, and the screen hears the divisions moved",
         {1, 2},
         RightDrag({0, 30}, {15, 30}),
         {"instant 2"},
         {1, 2},
         false,
         false,
         true,
         true,
         nullptr,
         {},
         {},
         1},
        {"deployment: a refused instant re-form is logged and nothing is pushed",
         {1, 2},
         RightDrag({0, 30}, {15, 30}),
         {"instant 2"},
         {1, 2},
         false,
         false,
         true,
         false,
         "CLIENT WARN: Unable to instant reform\n"},
        {"agent mode: a box selects agents, the divisions stay",
         {1},
         {{{9, 19}, true}, {{11.5f, 21}, true}, {{11.5f, 21}}},
         {},
         {1},
         true,
         false,
         false,
         true,
         nullptr,
         {},
         {101, 102}},
        {"agent mode: a drawn front sends every selected agent to a slot",
         {1},
         RightDrag({0, 30}, {5, 30}),
         {"goto 101", "goto 102", "goto 103"},
         {1},
         true,
         false,
         false,
         true,
         nullptr,
         {101, 102, 103},
         {101, 102, 103}},
        {"agent mode without a selected division: the arrow stays too short to order",
         {},
         RightDrag({0, 30}, {5, 30}),
         {},
         {},
         true,
         false,
         false,
         true,
         nullptr,
         {101, 102, 103},
         {101, 102, 103}},
    };

    // A 1900 by 1000 pixel screen showing 190 by 100 units, the scale that mouse_screen = world *
    // 10 relies on.
    Camera camera({0, 0, 100}, 1900, 1000);
    camera.SetViewSize({190, 100});  // 10 pixels per world unit
    for (const OrderScenario& s : scenarios) {
        // A new world, log capture and BattleOrders for each scenario, so no drag state or command
        // carries over from one scenario into the next.
        FakeWorld world;
        world.instant_result = s.instant_result;
        std::vector<ecs::entity> selection, agents;
        for (const u32 id : s.selected_before) selection.push_back(E(id));
        for (const u32 id : s.agents_before) agents.push_back(E(id));
        // The deck lists the player's divisions 1 and 2.
        std::vector<DeckEntry> deck(2);
        deck[0].division = E(1);
        deck[1].division = E(2);

        LogCapture log;
        BattleOrders orders;
        int reformed_at_once = 0;
        // Previous button states, from which each frame's edges are derived: pressed only on the
        // first held frame, released only on the first frame after.
        bool left_was = false, right_was = false;
        for (const OrderStep& step : s.steps) {
            DragInput base;
            base.mouse_world = step.world;
            base.mouse_screen = step.world * 10.0f;
            base.escape = step.escape;
            base.gui_wants_mouse = step.gui;
            base.ctrl = step.ctrl;
            base.dt = step.dt;
            // Both buttons share the frame's pointer, Escape, GUI, Ctrl and dt; only the button
            // flags differ.
            DragInput left = base, right = base;
            left.held = step.left;
            left.pressed = step.left && !left_was;
            left.released = !step.left && left_was;
            right.held = step.right;
            right.pressed = step.right && !right_was;
            right.released = !step.right && right_was;
            left_was = step.left;
            right_was = step.right;

            // The selected divisions' formations, refreshed from the selection as the tick hook would.
            std::vector<Formation> formations;
            // One identical formation per selected division, rebuilt each frame because Update may
            // change the selection.
            for (std::size_t i = 0; i < selection.size(); ++i) formations.emplace_back(Segment{{0, 0}, {10, 0}}, 10, 1.0f);
            // Update's changes to the selections reach selection and agents through the state; the
            // checks after the loop read those vectors.
            OrderState state{selection, agents, deck, formations, s.select_agents, s.select_all_divs, s.instant_reform};
            // Copies taken before Update, to tell whether this frame changed either selection.
            const std::vector<ecs::entity> selection_was = selection, agents_was = agents;
            const OrdersFrame done = orders.Update(left, right, camera, world, state);
            // Counts frames, not calls to InstantReform; the accepted deployment case expects
            // exactly one.
            if (done.reformed_at_once) ++reformed_at_once;
            // The screen copies the selection again exactly when a frame changed it.
            EXPECT_EQ(done.selection_changed, selection != selection_was || agents != agents_was) << s.name;
        }

        EXPECT_EQ(reformed_at_once, s.reformed_at_once) << s.name;
        std::vector<u32> selected_after, agents_after;
        for (const ecs::entity e : selection) selected_after.push_back(I(e));
        for (const ecs::entity e : agents) agents_after.push_back(I(e));
        // Commands must match in content and order, so reform 2 comes before reform 1 when
        // division 2 was selected first.
        EXPECT_EQ(world.log, s.commands) << s.name;
        EXPECT_EQ(selected_after, s.selected_after) << s.name;
        EXPECT_EQ(agents_after, s.agents_after) << s.name;
        // Only checked when the scenario names a line, and the line need only appear somewhere in
        // the captured log.
        if (s.log_line) {
            EXPECT_TRUE(log.Contains(s.log_line)) << s.name;
        }
        // Every pushed front must be finite and of nonzero length, whatever arrow was drawn.
        for (const Segment& f : world.fronts) {
            EXPECT_TRUE(std::isfinite(f.a.x) && std::isfinite(f.b.x) && std::isfinite(f.a.y) && std::isfinite(f.b.y)) << s.name;
            EXPECT_GT(f.LengthSquared(), 0.0f) << s.name;
        }
        // Every drag must be over by the last frame, including those cancelled by Escape or begun
        // over a window.
        EXPECT_FALSE(orders.GetArrow().IsRunning()) << s.name << ": every drag ended";
        EXPECT_FALSE(orders.GetSelect().IsDragging()) << s.name << ": every drag ended";
    }
}

TEST(BattleOrders, TooManyAgentsRefuseTheOrder) {
    Camera camera({0, 0, 100}, 1900, 1000);
    camera.SetViewSize({190, 100});
    FakeWorld world;
    std::vector<ecs::entity> selection{E(1)}, agents;
    // 1001 agents, one more than the 1000 named in the refusal message, with ids absent from the
    // world so their positions read as the origin.
    for (u32 i = 0; i < 1001; ++i) agents.push_back(E(1000 + i));
    std::vector<DeckEntry> deck;
    const std::vector<Formation> formations{Formation({{0, 0}, {10, 0}}, 10, 1.0f)};
    // Agent mode on and one division selected, as in the scenario where a drawn front sends every
    // selected agent to a slot.
    OrderState state{selection, agents, deck, formations, true, false, false};

    LogCapture log;
    BattleOrders orders;
    bool was = false;
    for (const OrderStep& step : RightDrag({0, 30}, {9, 30})) {
        DragInput in;
        in.mouse_world = step.world;
        in.dt = step.dt;
        in.held = step.right;
        in.pressed = step.right && !was;
        in.released = !step.right && was;
        was = step.right;
        // The left button stays idle; only the right drag runs.
        orders.Update(DragInput{}, in, camera, world, state);
    }
    // The refusal must stop every push, not only write the warning.
    EXPECT_TRUE(world.log.empty());
    EXPECT_TRUE(log.Contains("CLIENT WARN: Order refused: 1001 agents selected"));
}

TEST(BattleOrders, AttackTooltipOnlyWhileIdleOverAnEnemy) {
    Camera camera({0, 0, 100}, 1900, 1000);
    camera.SetViewSize({190, 100});
    FakeWorld world;
    std::vector<ecs::entity> selection, agents;
    std::vector<DeckEntry> deck;
    // Nothing is selected, so no formations are given.
    OrderState state{selection, agents, deck, {}, false, false, false};
    // One BattleOrders serves every case, so each case ends with a frame of released buttons.
    BattleOrders orders;

    struct Case {
        const char* name;
        glm::vec2 at;
        bool left;
        bool gui;
        bool tooltip;
    };
    // The enemy stands at (50, 50); an offset of 0.4 on each axis still counts as over it, while a
    // player division or open ground never shows the tooltip.
    const Case cases[] = {
        {"over the enemy", {50, 50}, false, false, true},
        {"within half a unit", {50.4f, 49.6f}, false, false, true},
        {"over a player division", {10, 10}, false, false, false},
        {"over open ground", {30, 30}, false, false, false},
        {"over the enemy but over a window", {50, 50}, false, true, false},
        {"while a box is dragged", {50, 50}, true, false, false},
    };
    for (const Case& c : cases) {
        DragInput in;
        in.mouse_world = c.at;
        in.mouse_screen = c.at * 10.0f;
        in.gui_wants_mouse = c.gui;
        DragInput left = in;
        // A left press that is both held and pressed in the same frame starts a box.
        left.held = left.pressed = c.left;
        orders.Update(left, in, camera, world, state);  // a box that starts this frame counts from the next
        orders.Update(left, in, camera, world, state);
        EXPECT_EQ(orders.ShowsAttackTooltip(), c.tooltip) << c.name;
        DragInput up = in;
        // A frame with both buttons up ends any box this case started, so the next case begins
        // idle.
        orders.Update(up, in, camera, world, state);
    }
}

TEST(BattleOrders, RandomGoToSendsEveryAgentSomewhereOnTheField) {
    // A fixed seed makes the three goals the same on every run, so the check that the first two
    // differ gives the same result each time.
    ReseedThreadRand(42);
    FakeWorld world;
    const std::vector<ecs::entity> agents{E(101), E(102), E(103)};
    RandomGoTo(agents, world);
    EXPECT_EQ(world.log, (std::vector<std::string>{"goto 101", "goto 102", "goto 103"}));
    for (const glm::vec2& g : world.goals) {
        EXPECT_TRUE(g.x >= 0 && g.x < 1000 && g.y >= 0 && g.y < 1000);
        // Goals must be whole numbers inside 0 to under 1000 on both axes.
        EXPECT_EQ(g.x, std::floor(g.x));
    }
    EXPECT_NE(world.goals[0], world.goals[1]);
}

}  // namespace
