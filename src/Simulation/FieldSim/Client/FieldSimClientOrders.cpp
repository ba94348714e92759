// Selection and orders, and the camera controls of the battle screen. The drags and the order rules
// are their own small state machines (BattleOrders); this file feeds them one frame of input and
// answers them from the battle world.
#include <imgui.h>

#include "Engine/Engine.h"
#include "Simulation/FieldSim/Client/DragInput.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/ServerOrderWorld.h"

void FieldSimClient::HandleOrders() {
    if (m_keys.toggle_debug_menu) m_show_debug_menu = !m_show_debug_menu;

    m_camera.Move(m_camera_drag.Update(m_camera.MouseWorldPosition(), PressWorldPosition(m_camera, ImGuiMouseButton_Middle), ImGuiMouseButton_Middle));

    // Markers appear at once when Space goes down, not at the next tick.
    if (UpdateMarkerVisibility(IsShowMarkersHeld(SDL_GetKeyboardState(nullptr)), m_show_markers))
        UpdateDivisionMarkers(m_server.GetRegistry());

    std::vector<Formation> formations;
    formations.reserve(m_selected_divs.size());
    for (const Division& d : m_selected_divs) formations.push_back(d.GetFormation());

    OrderState state{m_selected_div_ids, m_selected_agents, m_deck, formations, m_select_agents, m_select_all_divs, m_instant_reform};
    ServerOrderWorld world(m_server);
    // The left button selects, the right one gives orders.
    const DragInput left = ReadDragInput(ImGuiMouseButton_Left, m_camera, m_keys.cancel_drag);
    const DragInput right = ReadDragInput(ImGuiMouseButton_Right, m_camera, m_keys.cancel_drag);
    const OrdersFrame done = m_orders.Update(left, right, m_camera, world, state);
    if (done.reformed_at_once) RefreshAfterInstantReform();
    else if (done.selection_changed) RefreshSelection();
    m_orders.DrawOverlays(ImGui::GetForegroundDrawList(), m_camera);
}

void FieldSimClient::RefreshSelection() {
    const ecs::registry& reg = m_server.GetRegistry();
    UpdateSelectedDivisions(reg);
    UpdateSelectedAgents(reg);
}

void FieldSimClient::RefreshAfterInstantReform() {
    RefreshSelection();
    UpdateDivisionMarkers(m_server.GetRegistry());
}

void FieldSimClient::HandleWheel(float wheel_y) {
    if (ZoomWithWheel(m_camera, wheel_y, ImGui::GetIO().WantCaptureMouse)) m_engine->GetAudio().SetAmbience(AmbienceVolume());
}

void FieldSimClient::PanWithKeyboard() {
    PanWithKeys(m_camera, m_engine->GetDeltaTime(), SDL_GetKeyboardState(nullptr), ImGui::GetIO().WantCaptureKeyboard);
}
