/*
 * Runs the order arrow as a state machine fed one DragInput per frame. A press outside the GUI
 * starts it, holding accumulates time and moves the end, and a release or Escape ends it with an
 * event after Reset clears the flags. The arrow is clamped on every held frame, and the facing
 * marker is derived from the kept arrow.
 */
#include "Simulation/FieldSim/Client/DragArrow.h"

#include <cmath>

Segment ClampArrowLength(const Segment& arrow, float min_length, float max_length) {
    const float length = arrow.Length();
    // A non-finite length collapses the arrow onto its start, so no direction is divided out of
    // it.
    if (!std::isfinite(length)) return {arrow.a, arrow.a};
    // A zero-length arrow has no direction to stretch along, so it is returned unchanged even
    // below min_length.
    if (length == 0.0f) return arrow;
    const glm::vec2 dir = (arrow.b - arrow.a) / length;
    float clamped = length;
    if (clamped > max_length) clamped = max_length;
    // The minimum is applied after the maximum, so if min_length exceeds max_length the result is
    // min_length.
    if (clamped < min_length) clamped = min_length;
    if (clamped == length) return arrow;
    return {arrow.a, arrow.a + dir * clamped};
}

std::array<glm::vec2, 3> FacingMarker(const Segment& arrow) {
    const glm::vec2 n = arrow.Normal();
    const glm::vec2 d = arrow.Direction();
    const glm::vec2 m = arrow.Translated(-n).Midpoint();
    return {m - 2.0f * d, m + 2.0f * d, m - 3.0f * n};
}

void DragArrow::Reset() {
    m_pressed = false;
    m_running = false;
    m_long = false;
    m_held_seconds = 0.0f;
}

ArrowEvent DragArrow::Update(const DragInput& in, const ArrowLimits& limits) {
    if (!m_pressed && !in.gui_wants_mouse && in.pressed && in.mouse_valid) {
        m_pressed = true;
        m_running = false;
        m_held_seconds = 0.0f;
        m_arrow = {in.mouse_world, in.mouse_world};
    } else if (m_pressed && in.held) {
        // Time is counted only from the frame after the press; the press frame adds none.
        m_held_seconds += in.dt;
    }

    if (m_pressed && in.held) {
        if (in.mouse_valid) m_arrow.b = in.mouse_world;
        m_arrow = ClampArrowLength(m_arrow, limits.min_length, limits.max_length);
        // For example, with dt 0.016 the held time passes 0.1 on the seventh frame after the
        // press. The drag starts running then, unless the GUI wants the mouse.
        if (!m_running && m_held_seconds >= HOLD_SECONDS && !in.gui_wants_mouse) m_running = true;
    }
    m_long = m_pressed && m_arrow.Length() > limits.threshold;

    if (in.escape && m_pressed) {
        Reset();
        return ArrowEvent::Cancelled;
    }
    // A button that is up ends the press even if its release edge was not seen.
    if (m_pressed && !in.held) {
        // An order needs the drag to be both running and long; a short or quick release is a
        // click.
        const bool order = m_running && m_long;
        Reset();
        return order ? ArrowEvent::Order : ArrowEvent::Click;
    }
    return ArrowEvent::None;
}

std::optional<std::array<glm::vec2, 3>> DragArrow::GetFacingMarker() const {
    if (!m_running || !m_long) return std::nullopt;
    return FacingMarker(m_arrow);
}
