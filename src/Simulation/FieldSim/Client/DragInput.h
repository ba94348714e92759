#pragma once
// What one frame of mouse and keyboard input means to the battle screen's drags: the mouse in pixels
// and in world units, one button's edges, Ctrl, the Escape release and whether the GUI wants the mouse.
// The drag state machines read only this record, so they run (and are tested) without a window.
#include <glm/vec2.hpp>

class Camera;

struct DragInput {
    // Pixels from the window's top-left. In the frame the button goes down, where it went down: a slow
    // frame finds the pointer already moved on, and a box, a front or a click starts at the press.
    glm::vec2 mouse_screen{0.0f, 0.0f};
    glm::vec2 mouse_world{0.0f, 0.0f};  // the world point under mouse_screen
    bool mouse_valid = true;             // false while the GUI knows no mouse position (pointer outside)
    bool pressed = false;                // the button went down this frame
    bool held = false;                   // the button is down (also in the frame it went down)
    bool released = false;               // the button went up this frame
    bool ctrl = false;                   // either Ctrl key
    bool escape = false;                 // Escape was released this frame (BattleKeyEdges::cancel_drag)
    bool gui_wants_mouse = false;        // the pointer is over, or owned by, a GUI window
    float dt = 0.0f;                     // seconds since the previous frame
};

// The record for `button` (ImGuiMouseButton) from the GUI's input state of the current frame (a click
// where the GUI says it was, the engine's press point: Engine::ForwardEvent); the world point comes from
// the camera. `escape` is the frame's Escape release (BattleKeyEdges::cancel_drag).
DragInput ReadDragInput(int button, const Camera& camera, bool escape);
