#pragma once
// The battle screen's keys. Edges it acts on (F12 toggles the debug menu, Escape cancels a drag) come
// from the SDL key events it polls and act when the key is released, once per physical press however
// long it was held; held keys (Space shows the division markers, W/A/S/D and the arrows pan) are read
// from SDL's keyboard state by scancode.
#include <SDL.h>

#include "Engine/Types.h"

class Camera;

inline constexpr SDL_Scancode DEBUG_MENU_KEY = SDL_SCANCODE_F12;
inline constexpr SDL_Scancode CANCEL_DRAG_KEY = SDL_SCANCODE_ESCAPE;
inline constexpr SDL_Scancode SHOW_MARKERS_KEY = SDL_SCANCODE_SPACE;

// The key releases of one frame. Clear it before the frame's event loop and Collect every event. Two
// F12 releases within one frame toggle twice, so the menu ends where it began.
struct BattleKeyEdges {
    bool toggle_debug_menu = false;
    bool cancel_drag = false;

    void Clear() { *this = {}; }
    void Collect(const SDL_Event& event);
};

// Space held in this key-state array (SDL_GetKeyboardState's layout).
bool IsShowMarkersHeld(const u8* key_states);

// Markers show while Space is held. Returns true in the frame they appear, when they must be rebuilt at
// once rather than wait for the next tick.
bool UpdateMarkerVisibility(bool space_held, bool& show_markers);

// W/A/S/D and the arrows pan the camera, unless the GUI has the keyboard (a text field is focused).
void PanWithKeys(Camera& camera, float dt_ms, const u8* key_states, bool gui_wants_keyboard);

// One mouse-wheel event over the field: a step up zooms in one step, a step down out one step; nothing
// while the GUI wants the mouse (the wheel scrolls a window then). Returns true when the camera zoomed,
// and the battle screen then sets the ambience volume for the new view.
bool ZoomWithWheel(Camera& camera, float wheel, bool gui_wants_mouse);
