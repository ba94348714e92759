// Selection and orders, and the camera controls of the battle screen. The drags and the order rules
// are their own small state machines (BattleOrders); this file feeds them one frame of input and
// answers them from the battle world.
#include <imgui.h>

#include "Engine/Engine.h"
#include "Simulation/FieldSim/Client/DragInput.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/ServerOrderWorld.h"

namespace {

// One button of a scripted pointer as the drags read a mouse button.
DragInput ScriptedInput(const ScriptedPointer& now, bool was_down, bool is_down, const Camera& camera, bool escape) {
    DragInput in;
    in.mouse_screen = now.screen;
    in.mouse_world = camera.ScreenToWorld(static_cast<i64>(now.screen.x), static_cast<i64>(now.screen.y));
    in.pressed = is_down && !was_down;
    in.held = is_down;
    in.released = !is_down && was_down;
    in.ctrl = now.ctrl;
    in.escape = escape;
    in.gui_wants_mouse = false;  // a scripted pointer acts on the field
    in.dt = ImGui::GetIO().DeltaTime;
    return in;
}

}  // namespace

void FieldSimClient::HandleOrders() {
    if (m_keys.toggle_debug_menu) m_show_debug_menu = !m_show_debug_menu;

    m_camera.Move(m_camera_drag.Update(m_camera.MouseWorldPosition(), ImGuiMouseButton_Middle));

    // Markers appear at once when Space goes down, not at the next tick.
    if (UpdateMarkerVisibility(IsShowMarkersHeld(SDL_GetKeyboardState(nullptr)), m_show_markers))
        UpdateDivisionMarkers(m_server.GetRegistry());

    std::vector<Formation> formations;
    formations.reserve(m_selected_divs.size());
    for (const Division& d : m_selected_divs) formations.push_back(d.GetFormation());

    OrderState state{m_selected_div_ids, m_selected_agents, m_deck, formations, m_select_agents, m_select_all_divs, m_instant_reform};
    ServerOrderWorld world(m_server);
    DragInput left;
    DragInput right;
    if (m_scripted_pointer) {
        const ScriptedPointer& now = *m_scripted_pointer;
        left = ScriptedInput(now, m_scripted_previous.left, now.left, m_camera, m_keys.cancel_drag);
        right = ScriptedInput(now, m_scripted_previous.right, now.right, m_camera, m_keys.cancel_drag);
        m_scripted_previous = now;
    } else {
        left = ReadDragInput(ImGuiMouseButton_Left, m_camera, m_keys.cancel_drag);
        right = ReadDragInput(ImGuiMouseButton_Right, m_camera, m_keys.cancel_drag);
        m_scripted_previous = {};
    }
    m_orders.Update(left, right, m_camera, world, state);
    m_orders.DrawOverlays(ImGui::GetForegroundDrawList(), m_camera);
}

void FieldSimClient::HandleWheel(float wheel_y) {
    if (ZoomWithWheel(m_camera, wheel_y, ImGui::GetIO().WantCaptureMouse)) m_engine->GetAudio().SetAmbience(AmbienceVolume());
}

void FieldSimClient::PanWithKeyboard() {
    PanWithKeys(m_camera, m_engine->GetDeltaTime(), SDL_GetKeyboardState(nullptr), ImGui::GetIO().WantCaptureKeyboard);
}
