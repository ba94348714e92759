#pragma once
// Small helpers for the immediate-mode GUI, used inside a GUI frame on the main thread.
#include <glm/vec2.hpp>

#include <span>

class Camera;

// A button placed within the rest of the current line: align 0 is left, 0.5 centred, 1 right. A label
// wider than the room left is drawn where the cursor is. Returns whether it was pressed this frame.
bool AlignedButton(const char* label, float align);

// Centres the next window on the display, every frame.
void CenterNextWindow();

// The next window, when the GUI remembers no layout for it (imgui.ini), opens with room for `content`
// pixels of content inside its padding, title bar and a vertical scrollbar: a window left to size
// itself fits only what it shows in its first frames, and a section opened later is cut off. A content
// height of 0 leaves the height to that first fit. The window keeps clear of the display's far edges
// by the offset at which a new window opens, so all of it shows. A remembered layout wins.
void FirstUseWindowSize(glm::vec2 content);
// The size FirstUseWindowSize gives a window for `content` (a height of 0 for a content height of 0).
glm::vec2 FirstUseWindowExtent(glm::vec2 content);

// Where a window of `size` whose top-left corner is at `pos` goes to show whole on a display of this
// size, moved as little as it can be; one larger than the display keeps its top-left corner on it.
glm::vec2 KeptOnDisplay(glm::vec2 pos, glm::vec2 size, glm::vec2 display);

// The width of the widest of these lines as the GUI prints them, every number of a line (formats of
// floats only, at most three) at `sample`: room for those lines whatever the numbers they show.
float WidestFloatLine(std::span<const char* const> formats, float sample);

// The content width at which a widget of the GUI's default width, 65% of its window's, still has room
// for its label beside it.
float LabelledWidgetWidth(const char* label);

// A drag field over `count` floats (at most 4) side by side, bounded to [min, max], or unbounded when
// min == max as with the GUI's own drags. Ctrl+click turns a drag into a text field whose number the GUI
// stores unchecked; here a number that is not finite leaves its value as it was and one outside the
// bounds is clamped, so an editor never hands the simulation a NaN, an infinity or a mass of 0.
// True when a value changed.
bool DragFinite(const char* label, float* values, int count, float speed, float min, float max,
                const char* format = "%.3f");

// The world point under where `button` (ImGuiMouseButton) last went down: the GUI's click position,
// which the engine sets to the press event's own point.
glm::vec2 PressWorldPosition(const Camera& camera, int button);

// Pans a camera by dragging with the middle mouse button, keeping the grabbed world point under the
// cursor. A drag starts when `button` is clicked outside GUI windows and ends when the middle button
// is released anywhere. The point grabbed is the one pressed: at a low frame rate the pointer has moved
// on by the frame that reads the press, and the view must follow from where the player took hold.
class MouseDragTracker {
public:
    // Call every frame with the world point under the mouse and the one under where `button` went down
    // (PressWorldPosition); add the result to the camera position.
    glm::vec2 Update(glm::vec2 world_position, glm::vec2 press_world_position, int button);

private:
    glm::vec2 m_drag_start{0.0f, 0.0f};
    bool m_dragging = false;
};
