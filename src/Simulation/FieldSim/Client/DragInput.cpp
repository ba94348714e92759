/*
 * Fills a DragInput for one button from ImGui's input state of the current frame, converting the
 * pointer to world units through the camera.
 */
#include "Simulation/FieldSim/Client/DragInput.h"

#include <imgui.h>

#include "Engine/Camera.h"

DragInput ReadDragInput(int button, const Camera& camera, bool escape) {
    const ImGuiIO& io = ImGui::GetIO();
    DragInput in;
    in.pressed = ImGui::IsMouseClicked(button, false);
    // In the press frame the recorded click position is used when it is valid; otherwise the
    // current pointer is used.
    const ImVec2 pointer = in.pressed && ImGui::IsMousePosValid(&io.MouseClickedPos[button]) ? io.MouseClickedPos[button] : io.MousePos;
    in.mouse_valid = ImGui::IsMousePosValid(&pointer);
    if (in.mouse_valid) {
        in.mouse_screen = {pointer.x, pointer.y};
        // The pointer is truncated to whole pixels before conversion to world units.
        in.mouse_world = camera.ScreenToWorld(static_cast<i64>(pointer.x), static_cast<i64>(pointer.y));
    }
    in.held = ImGui::IsMouseDown(button);
    in.released = ImGui::IsMouseReleased(button);
    in.ctrl = io.KeyCtrl;
    in.escape = escape;
    in.gui_wants_mouse = io.WantCaptureMouse;
    in.dt = io.DeltaTime;
    return in;
}
