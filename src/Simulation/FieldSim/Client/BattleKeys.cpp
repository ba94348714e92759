/*
 * Turns SDL key events and keyboard state into battle-screen actions. Release edges set flags in
 * BattleKeyEdges, held keys are read from the state array each frame, and pan and zoom are skipped
 * while the GUI owns the input.
 */
#include "Simulation/FieldSim/Client/BattleKeys.h"

#include <cmath>

#include "Engine/Camera.h"
#include "Engine/KeyPress.h"

void BattleKeyEdges::Collect(const SDL_Event& event) {
    if (IsKeyRelease(event, DEBUG_MENU_KEY)) toggle_debug_menu = !toggle_debug_menu;
    if (IsKeyRelease(event, CANCEL_DRAG_KEY)) cancel_drag = true;
}

bool IsShowMarkersHeld(const u8* key_states) { return key_states[SHOW_MARKERS_KEY] != 0; }

bool UpdateMarkerVisibility(bool space_held, bool& show_markers) {
    if (!space_held) {
        show_markers = false;
        return false;
    }
    // True only in the first held frame, while show_markers is still false.
    const bool appear = !show_markers;
    show_markers = true;
    return appear;
}

void PanWithKeys(Camera& camera, float dt_ms, const u8* key_states, bool gui_wants_keyboard) {
    if (!gui_wants_keyboard) camera.Pan(dt_ms, key_states);
}

bool ZoomWithWheel(Camera& camera, float wheel, bool gui_wants_mouse) {
    if (gui_wants_mouse || wheel == 0.0f || std::isnan(wheel)) return false;
    // Only the sign counts: any positive wheel value zooms by -1, a single step.
    camera.Zoom(wheel > 0.0f ? -1.0f : 1.0f);
    return true;
}
