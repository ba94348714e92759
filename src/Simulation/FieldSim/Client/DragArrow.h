#pragma once
// The right-button order arrow, in world units. A press outside the GUI sets the arrow's start; while
// the button is held the end follows the pointer, cut to the maximum length and then stretched to the
// minimum. The drag is "running" (its preview shows) once the button has been held for HOLD_SECONDS;
// releasing a running drag whose arrow is longer than the threshold is an order, any other release of
// a press that started outside the GUI is a click (an attack where an enemy is under the pointer).
// Escape cancels: no order, no click.
//
// An arrow whose ends coincide (a stationary hold) has no direction: it is left at zero length rather
// than stretched along a direction it does not have, it is never long, and it has no facing marker.
#include <glm/vec2.hpp>

#include <array>
#include <optional>

#include "Engine/Segment.h"
#include "Simulation/FieldSim/Client/DragInput.h"

struct ArrowLimits {
    float min_length = 0.001f;
    float max_length = 0.001f;
    float threshold = 1.0f;  // an arrow longer than this counts as a drawn front
};

enum class ArrowEvent {
    None,
    Order,      // a long arrow released after a running drag: read GetArrow
    Click,      // a release that is not an order: it acts where it was pressed, GetArrow().a
    Cancelled,  // Escape ended a press or a drag
};

// The arrow cut to max_length, then stretched to min_length, both along its direction from `a`. A
// zero-length arrow stays as it is; one with a non-finite end collapses onto its start.
Segment ClampArrowLength(const Segment& arrow, float min_length, float max_length);

// The triangle that shows which way the new front will face: the arrow moved one unit against its
// normal, with m its midpoint, d its direction and n its normal: m - 2d, m + 2d, m - 3n.
std::array<glm::vec2, 3> FacingMarker(const Segment& arrow);

class DragArrow {
public:
    static constexpr float HOLD_SECONDS = 0.1f;

    ArrowEvent Update(const DragInput& in, const ArrowLimits& limits);

    // The drag counts (preview, facing marker) from HOLD_SECONDS of holding until the release.
    bool IsRunning() const { return m_running; }
    bool IsLong() const { return m_long; }
    const Segment& GetArrow() const { return m_arrow; }
    // While running with a long arrow: the facing marker in world units.
    std::optional<std::array<glm::vec2, 3>> GetFacingMarker() const;

private:
    void Reset();

    Segment m_arrow;
    bool m_pressed = false;  // a press outside the GUI is being held
    bool m_running = false;
    bool m_long = false;
    float m_held_seconds = 0.0f;
};
