/*
 * Turns the battle screen's mouse drags into orders and selections. Each Update first advances the
 * right-button arrow, which either orders the selection along the drawn arrow or, on a plain
 * click, sends the selected divisions at the enemy under the press point. It then refreshes the
 * attack tooltip and lets the left-button box change the selection. OrderWorld is the only way
 * into the simulation, and OrderState holds the selection and mode flags that every step reads.
 * DrawOverlays draws what Update left in the arrow and box trackers.
 */
#include "Simulation/FieldSim/Client/BattleOrders.h"

#include <imgui.h>

#include <utility>

#include "Engine/Log.h"
#include "Engine/ThreadRand.h"
#include "Simulation/FieldSim/Client/AgentOrders.h"
#include "Simulation/FieldSim/Client/DragDrawing.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Simulation/FieldSim/Client/Selection.h"

// Looks in the area HoverSquare builds around the point and keeps only divisions of a team other
// than PLAYER_TEAM.
std::vector<ecs::entity> BattleOrders::HoveredEnemyDivisions(glm::vec2 mouse_world, OrderWorld& world) const {
    const std::vector<ecs::entity> found = world.DivisionsInRect(HoverSquare(mouse_world));
    return OtherTeamDivisions(found, PLAYER_TEAM, [&](ecs::entity e) { return world.DivisionTeam(e); });
}

// True only when divisions were reformed at once; agent orders and queued reforms return false.
bool BattleOrders::OrderAlongArrow(const Segment& arrow, OrderWorld& world, OrderState& state) {
    if (state.select_agents) {
        // Refuse before reading positions: a box may hold tens of thousands of agents.
        if (!AgentOrderAllowed(state.selected_agents.size())) return false;
        std::vector<glm::vec2> positions;
        positions.reserve(state.selected_agents.size());
        for (const ecs::entity agent : state.selected_agents) positions.push_back(world.AgentPosition(agent));
        // A refused plan yields no goals. g.agent indexes positions, which were read in
        // selected_agents order, so it maps back to the same entity.
        if (const auto goals = PlanAgentOrder(arrow, positions))
            for (const AgentGoal& g : *goals) world.PushAgentGoTo(state.selected_agents[g.agent], g.goal);
        return false;
    }
    const auto fronts = world.PackDivisions(arrow, state.selected_divisions);
    if (state.instant_reform) {
        // An instant reform of an empty fronts list succeeds but reports no reform.
        if (world.InstantReform(fronts)) return !fronts.empty();
        Log(LOG_INSTANT_REFORM_FAILED);
        return false;
    }
    for (const auto& [division, front] : fronts) world.PushReform(division, front);
    return false;
}

bool BattleOrders::SelectInBox(const ScreenBox& box, bool ctrl, const Camera& camera, OrderWorld& world, OrderState& state) {
    const Rect rect = SelectionRect(camera, box);
    if (state.select_agents) {
        std::vector<ecs::entity> found = world.AgentsInRect(rect);
        // An identical agent list counts as no change.
        if (found == state.selected_agents) return false;
        state.selected_agents = std::move(found);
        return true;
    }
    // The list is compared before and after because ApplyBoxSelection may leave it as it was.
    const std::vector<ecs::entity> before = state.selected_divisions;
    ApplyBoxSelection(state.selected_divisions, world.DivisionsInRect(rect), state.deck, ctrl, state.select_all_divs);
    return state.selected_divisions != before;
}

OrdersFrame BattleOrders::Update(const DragInput& left, const DragInput& right, const Camera& camera, OrderWorld& world, OrderState& state) {
    // The limits follow the selected formations, so they are recomputed each frame.
    const ArrowLimits limits = ArrowLimitsFor(state.selected_formations);
    const ArrowEvent event = m_arrow.Update(right, limits);
    OrdersFrame out;
    if (event == ArrowEvent::Order) {
        out.reformed_at_once = OrderAlongArrow(m_arrow.GetArrow(), world, state);
    } else if (event == ArrowEvent::Click && !right.gui_wants_mouse) {
        // What was under the pointer when it was pressed: the pointer may have moved on by the release.
        const std::vector<ecs::entity> enemies = HoveredEnemyDivisions(m_arrow.GetArrow().a, world);
        if (!enemies.empty()) {
            const ecs::entity target = AttackTarget(enemies);
            for (const ecs::entity division : AttackingDivisions(state.selected_divisions, target)) world.PushAttack(division, target);
        }
    }

    // "Attack!" while nothing is being dragged and an enemy division is under the pointer on the field.
    const bool idle = !m_select.IsDragging() && !m_arrow.IsRunning() && !right.gui_wants_mouse && right.mouse_valid;
    // Queries the world in every idle frame, so the tooltip follows the pointer.
    m_attack_tooltip = idle && !HoveredEnemyDivisions(right.mouse_world, world).empty();

    if (const std::optional<ScreenBox> box = m_select.Update(left)) out.selection_changed = SelectInBox(*box, left.ctrl, camera, world, state);
    return out;
}

void BattleOrders::DrawOverlays(ImDrawList* draw, const Camera& camera) const {
    if (m_select.IsDragging()) DrawSelectionBox(draw, m_select.GetBox());
    if (const auto marker = m_arrow.GetFacingMarker()) DrawFacingMarker(draw, camera, *marker);
    if (m_attack_tooltip) ImGui::SetTooltip("%s", ATTACK_TOOLTIP);
}

void RandomGoTo(std::span<const ecs::entity> agents, OrderWorld& world) {
    for (const ecs::entity agent : agents) {
        // Two draws per agent in a fixed order, so x and y come from consecutive ThreadRand
        // values.
        const int first = ThreadRand();
        const int second = ThreadRand();
        world.PushAgentGoTo(agent, RandomGoToGoal(first, second));
    }
}
