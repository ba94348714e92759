#pragma once
// The left-button selection box, in screen pixels: idle → (press outside the GUI) → dragging →
// (release: the box | Escape: cancelled, nothing selected) → idle.
#include <glm/vec2.hpp>

#include <optional>

#include "Simulation/FieldSim/Client/DragInput.h"

struct ScreenBox {
    glm::vec2 start{0.0f, 0.0f};  // where the press was
    glm::vec2 end{0.0f, 0.0f};    // where the pointer was last seen with the button down
};

class DragSelect {
public:
    // One frame. Returns the box in the frame its button is released; a click without movement gives a
    // box of zero size (which, in division mode without Ctrl, empties the selection).
    std::optional<ScreenBox> Update(const DragInput& in);

    // Draw GetBox while this holds.
    bool IsDragging() const { return m_dragging; }
    const ScreenBox& GetBox() const { return m_box; }

private:
    bool m_dragging = false;
    ScreenBox m_box;
};
