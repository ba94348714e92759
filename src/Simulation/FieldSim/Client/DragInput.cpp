#include "Simulation/FieldSim/Client/DragInput.h"

#include <imgui.h>

#include "Engine/Camera.h"

DragInput ReadDragInput(int button, const Camera& camera, bool escape) {
    const ImGuiIO& io = ImGui::GetIO();
    DragInput in;
    in.mouse_valid = ImGui::IsMousePosValid();
    if (in.mouse_valid) {
        in.mouse_screen = {io.MousePos.x, io.MousePos.y};
        in.mouse_world = camera.ScreenToWorld(static_cast<i64>(io.MousePos.x), static_cast<i64>(io.MousePos.y));
    }
    in.pressed = ImGui::IsMouseClicked(button, false);
    in.held = ImGui::IsMouseDown(button);
    in.released = ImGui::IsMouseReleased(button);
    in.ctrl = io.KeyCtrl;
    in.escape = escape;
    in.gui_wants_mouse = io.WantCaptureMouse;
    in.dt = io.DeltaTime;
    return in;
}
