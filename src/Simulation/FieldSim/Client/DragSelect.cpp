#include "Simulation/FieldSim/Client/DragSelect.h"

std::optional<ScreenBox> DragSelect::Update(const DragInput& in) {
    if (!m_dragging && !in.gui_wants_mouse && in.pressed && in.mouse_valid) {
        m_dragging = true;
        m_box = {in.mouse_screen, in.mouse_screen};
    }
    if (m_dragging && in.held && in.mouse_valid) m_box.end = in.mouse_screen;
    if (in.escape) {
        m_dragging = false;
        return std::nullopt;
    }
    // A button that is up ends the drag even if its release edge was not seen.
    if (m_dragging && !in.held) {
        m_dragging = false;
        return m_box;
    }
    return std::nullopt;
}
