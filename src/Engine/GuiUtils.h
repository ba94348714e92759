#pragma once
// Small helpers for the immediate-mode GUI, used inside a GUI frame on the main thread.
#include <glm/vec2.hpp>

// A button placed within the rest of the current line: align 0 is left, 0.5 centred, 1 right. A label
// wider than the room left is drawn where the cursor is. Returns whether it was pressed this frame.
bool AlignedButton(const char* label, float align);

// Centres the next window on the display, every frame.
void CenterNextWindow();

// Pans a camera by dragging with the middle mouse button, keeping the grabbed world point under the
// cursor. A drag starts when `button` is clicked outside GUI windows and ends when the middle button
// is released anywhere.
class MouseDragTracker {
public:
    // Call every frame with the world point under the mouse; add the result to the camera position.
    glm::vec2 Update(glm::vec2 world_position, int button);

private:
    glm::vec2 m_drag_start{0.0f, 0.0f};
    bool m_dragging = false;
};
