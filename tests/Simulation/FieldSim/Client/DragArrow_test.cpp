/*
 * Tests DragArrow, the right-button drag that becomes an order arrow, by feeding it one DragInput
 * per frame. After each frame it checks the event, the running flag and the arrow's length. A
 * press starts tracking, the hold starts running once enough frame time has passed, and the
 * release reports Click or Order depending on time and length. Escape cancels the gesture, and a
 * press the GUI owns is ignored. ClampArrowLength and FacingMarker are also checked on their own.
 */
#include "Simulation/FieldSim/Client/DragArrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One frame of input: the pointer in world units, whether the right button is down, and the rest of
// the record. Press and release edges are derived from consecutive frames.
struct ArrowStep {
    glm::vec2 world;
    bool held;
    // Default frame time; with 0.05 s frames, two frames after the press pass before a hold runs.
    float dt = 0.05f;
    bool escape = false;
    bool gui = false;
};

struct ArrowExpect {
    ArrowEvent event;
    bool running;
    float length;  // of the arrow after the frame
};

struct ArrowScenario {
    const char* name;
    ArrowLimits limits;
    std::vector<ArrowStep> steps;
    std::vector<ArrowExpect> expected;  // one per step
};

// Limits that leave every arrow in these scenarios unchanged. Read from the scenarios, the first
// two values bound the arrow's length and the third is the length it must exceed to order.
constexpr ArrowLimits ROOMY{2.001f, 100.001f, 1.0f};

TEST(DragArrow, FrameSequences) {
    // In the case with a larger minimum, the 40-long arrow is cut to 3 and then raised to 5, so
    // the minimum wins when the limits conflict. The 0.001 arrow never exceeds the threshold of 1,
    // so its release is a click.
    const ArrowScenario scenarios[] = {
        {"a release before 0.1 s is a click even after moving",
         ROOMY,
         {{{0, 0}, true}, {{30, 0}, true, 0.05f}, {{30, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, false, 30}, {ArrowEvent::Click, false, 30}}},
        {"a drag held for 0.1 s and longer than the threshold is an order",
         ROOMY,
         {{{0, 0}, true}, {{4, 0}, true}, {{10, 0}, true}, {{10, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, false, 4}, {ArrowEvent::None, true, 10}, {ArrowEvent::Order, false, 10}}},
        {"a running arrow not longer than the threshold is a click",
         {0.5f, 100.0f, 1.0f},
         {{{0, 0}, true}, {{0.8f, 0}, true, 0.2f}, {{0.8f, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 0.8f}, {ArrowEvent::Click, false, 0.8f}}},
        {"a stationary hold stays zero-length and its release is a click",
         ROOMY,
         {{{5, 5}, true}, {{5, 5}, true, 0.3f}, {{5, 5}, true, 0.3f}, {{5, 5}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 0}, {ArrowEvent::None, true, 0}, {ArrowEvent::Click, false, 0}}},
        {"cut to the maximum",
         {2.0f, 20.0f, 1.0f},
         {{{0, 0}, true}, {{0, 50}, true, 0.2f}, {{0, 50}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 20}, {ArrowEvent::Order, false, 20}}},
        {"stretched to the minimum",
         {5.0f, 20.0f, 1.0f},
         {{{0, 0}, true}, {{0, 2}, true, 0.2f}, {{0, 2}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 5}, {ArrowEvent::Order, false, 5}}},
        {"cut to the maximum, then stretched to a larger minimum",
         {5.0f, 3.0f, 1.0f},
         {{{0, 0}, true}, {{40, 0}, true, 0.2f}, {{40, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 5}, {ArrowEvent::Order, false, 5}}},
        {"with nothing selected the arrow is capped at 0.001 and never orders",
         {0.001f, 0.001f, 1.0f},
         {{{0, 0}, true}, {{40, 0}, true, 0.2f}, {{40, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 0.001f}, {ArrowEvent::Click, false, 0.001f}}},
        {"Escape cancels a running drag; the release afterwards does nothing",
         ROOMY,
         {{{0, 0}, true}, {{10, 0}, true, 0.2f}, {{12, 0}, true, 0.05f, true}, {{12, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, true, 10}, {ArrowEvent::Cancelled, false, 12}, {ArrowEvent::None, false, 12}}},
        {"Escape cancels a press before it runs",
         ROOMY,
         {{{0, 0}, true}, {{3, 0}, true, 0.01f, true}, {{3, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::Cancelled, false, 3}, {ArrowEvent::None, false, 3}}},
        {"a press over a window does nothing, even released over the field",
         ROOMY,
         {{{0, 0}, true, 0.05f, false, true}, {{10, 0}, true, 0.2f}, {{10, 0}, true, 0.2f}, {{10, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, false, 0}, {ArrowEvent::None, false, 0}, {ArrowEvent::None, false, 0}}},
        {"a hold that reaches 0.1 s over a window starts running once the pointer leaves it",
         ROOMY,
         {{{0, 0}, true}, {{10, 0}, true, 0.2f, false, true}, {{10, 0}, true, 0.01f}, {{10, 0}, false}},
         {{ArrowEvent::None, false, 0}, {ArrowEvent::None, false, 10}, {ArrowEvent::None, true, 10}, {ArrowEvent::Order, false, 10}}},
    };

    for (const ArrowScenario& s : scenarios) {
        ASSERT_EQ(s.steps.size(), s.expected.size()) << s.name;
        DragArrow drag;
        bool was_held = false;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const ArrowStep& step = s.steps[i];
            DragInput in;
            in.mouse_world = step.world;
            // The screen position is the world position times 10, a fixed scale for every step.
            in.mouse_screen = step.world * 10.0f;
            in.held = step.held;
            // The edges come from comparing this frame's button with the last frame's.
            in.pressed = step.held && !was_held;
            in.released = !step.held && was_held;
            in.escape = step.escape;
            in.gui_wants_mouse = step.gui;
            in.dt = step.dt;
            was_held = step.held;

            const ArrowEvent event = drag.Update(in, s.limits);
            const std::string where = std::string(s.name) + ", frame " + std::to_string(i);
            EXPECT_EQ(event, s.expected[i].event) << where;
            EXPECT_EQ(drag.IsRunning(), s.expected[i].running) << where;
            const Segment& arrow = drag.GetArrow();
            // Every frame, including Escape and GUI frames, must leave both arrow ends finite.
            ASSERT_TRUE(std::isfinite(arrow.a.x) && std::isfinite(arrow.a.y) && std::isfinite(arrow.b.x) && std::isfinite(arrow.b.y)) << where;
            EXPECT_NEAR(arrow.Length(), s.expected[i].length, 1e-4f) << where;
            // A facing marker may exist only while the arrow runs and is long, and each of its
            // points must be finite.
            if (const auto marker = drag.GetFacingMarker()) {
                EXPECT_TRUE(drag.IsRunning() && drag.IsLong()) << where;
                for (const glm::vec2& p : *marker) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << where;
            }
        }
    }
}

// The arrow keeps the press point as its start and the latest pointer as its end, and the marker
// goes once the order is issued.
TEST(DragArrow, OrderArrowStartsAtThePressAndPointsAtTheRelease) {
    DragArrow drag;
    DragInput in;
    in.mouse_world = {3, 4};
    in.pressed = in.held = true;
    drag.Update(in, ROOMY);
    in.pressed = false;
    in.mouse_world = {3, 14};
    // 0.15 s after the press is past the 0.1 s the scenarios need, and the 10-long arrow exceeds
    // the threshold, so a marker is shown.
    in.dt = 0.15f;
    drag.Update(in, ROOMY);
    ASSERT_TRUE(drag.GetFacingMarker().has_value());
    in.held = false;
    in.released = true;
    ASSERT_EQ(drag.Update(in, ROOMY), ArrowEvent::Order);
    EXPECT_EQ(drag.GetArrow().a, glm::vec2(3, 4));
    EXPECT_EQ(drag.GetArrow().b, glm::vec2(3, 14));
    EXPECT_FALSE(drag.GetFacingMarker().has_value());
}

TEST(DragArrow, ClampKeepsTheStartAndTheDirection) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Segment arrow;
        float min, max;
        Segment expected;
    };
    // The cases use a 3-4-5 triangle. (1,1) to (7,9) is 10 long, and cut to 5 it ends at (4,5).
    // (1,1) to (1.6,1.8) is 1 long, and stretched to 5 it ends there too. A zero-length arrow has
    // no direction, so it stays put.
    const Case cases[] = {
        {"within the limits", {{1, 1}, {4, 5}}, 1, 10, {{1, 1}, {4, 5}}},
        {"too long", {{1, 1}, {7, 9}}, 1, 5, {{1, 1}, {4, 5}}},
        {"too short", {{1, 1}, {1.6f, 1.8f}}, 5, 10, {{1, 1}, {4, 5}}},
        {"zero length is left alone", {{2, 2}, {2, 2}}, 5, 10, {{2, 2}, {2, 2}}},
        {"a non-finite end collapses onto the start", {{2, 2}, {nan, 3}}, 5, 10, {{2, 2}, {2, 2}}},
    };
    for (const Case& c : cases) {
        const Segment s = ClampArrowLength(c.arrow, c.min, c.max);
        EXPECT_NEAR(s.a.x, c.expected.a.x, 1e-5f) << c.name;
        EXPECT_NEAR(s.a.y, c.expected.a.y, 1e-5f) << c.name;
        EXPECT_NEAR(s.b.x, c.expected.b.x, 1e-5f) << c.name;
        EXPECT_NEAR(s.b.y, c.expected.b.y, 1e-5f) << c.name;
    }
}

TEST(DragArrow, FacingMarkerPointsAwayFromTheRanks) {
    // Along +x the normal is +y: ranks extend toward +y, so the marker's tip lies toward -y.
    const std::array<glm::vec2, 3> m = FacingMarker({{0, 0}, {10, 0}});
    // For the segment from (0,0) to (10,0), the base corners sit at 3 and 7 along it, 1 unit to
    // the -y side, and the tip sits at the middle, 4 units out.
    EXPECT_NEAR(m[0].x, 3, 1e-5f);
    EXPECT_NEAR(m[0].y, -1, 1e-5f);
    EXPECT_NEAR(m[1].x, 7, 1e-5f);
    EXPECT_NEAR(m[1].y, -1, 1e-5f);
    EXPECT_NEAR(m[2].x, 5, 1e-5f);
    EXPECT_NEAR(m[2].y, -4, 1e-5f);
}

}  // namespace
