#pragma once
// The player's orders, one frame at a time: the order arrow (re-form along a drawn front, or agents into
// a formation), a right click on an enemy division (attack), and the selection box. It owns the two
// drags; the selection, the deck and the mode switches belong to the battle screen and are lent to
// each frame.
//
// Order of one frame: arrow limits from the selected formations → the arrow (an order on release) →
// otherwise a click attacks what is under the pointer → the "Attack!" tooltip decision → the box (a
// selection on release).
#include <span>
#include <vector>

#include "ECS/Entity.h"
#include "Simulation/FieldSim/Client/DeckEntry.h"
#include "Simulation/FieldSim/Client/DragArrow.h"
#include "Simulation/FieldSim/Client/DragInput.h"
#include "Simulation/FieldSim/Client/DragSelect.h"
#include "Simulation/FieldSim/Client/OrderWorld.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

class Camera;
struct ImDrawList;

// The battle screen's state that a frame of orders reads and changes.
struct OrderState {
    std::vector<ecs::entity>& selected_divisions;  // m_selected_div_ids
    std::vector<ecs::entity>& selected_agents;     // m_selected_agents
    std::vector<DeckEntry>& deck;                  // m_deck
    // The formations of the selected divisions' copies refreshed after the last tick (either mode).
    std::span<const Formation> selected_formations;
    bool select_agents = false;    // m_select_agents: agent mode
    bool select_all_divs = false;  // m_select_all_divs: keep enemy divisions in a box selection
    bool instant_reform = false;   // m_instant_reform: deployment, re-form at once inside the zones
};

// What a frame of orders changed that the screen copied after the last tick: those copies (the selected
// divisions, the rings, the markers) are out of date until the next tick, which may be far off while
// the world stands paused.
struct OrdersFrame {
    bool selection_changed = false;  // the box changed the selected divisions or agents
    bool reformed_at_once = false;   // divisions were re-formed at once (deployment): they stand elsewhere
};

class BattleOrders {
public:
    // One frame: `left` and `right` are the frame's input for the two buttons (ReadDragInput with the
    // left and right button, the camera and the frame's Escape release); `world` is a ServerOrderWorld
    // around the battle world.
    OrdersFrame Update(const DragInput& left, const DragInput& right, const Camera& camera, OrderWorld& world, OrderState& state);

    // The selection box, the facing marker (on `draw`, normally the foreground list) and the "Attack!"
    // tooltip, as this frame left them.
    void DrawOverlays(ImDrawList* draw, const Camera& camera) const;

    const DragSelect& GetSelect() const { return m_select; }
    const DragArrow& GetArrow() const { return m_arrow; }
    bool ShowsAttackTooltip() const { return m_attack_tooltip; }

private:
    // True when the divisions were re-formed at once.
    bool OrderAlongArrow(const Segment& arrow, OrderWorld& world, OrderState& state);
    // A finished box: the selection it makes. True when that differs from the one before.
    bool SelectInBox(const ScreenBox& box, bool ctrl, const Camera& camera, OrderWorld& world, OrderState& state);
    std::vector<ecs::entity> HoveredEnemyDivisions(glm::vec2 mouse_world, OrderWorld& world) const;

    DragSelect m_select;
    DragArrow m_arrow;
    bool m_attack_tooltip = false;
};

// "Random GoTo": every selected agent, in order, to a random point of the 1000 × 1000 square.
void RandomGoTo(std::span<const ecs::entity> agents, OrderWorld& world);
