/*
 * Plays scripted frame sequences through a DragSelect and checks, after each Update, whether it is
 * dragging and which box, if any, came back. Each scenario gives one step and one expectation per
 * frame. The loop turns consecutive held states into press and release edges, so the first held
 * step is the press and the first unheld step after it is the release.
 */
#include "Simulation/FieldSim/Client/DragSelect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// One frame's input. Escape, the GUI wanting the mouse and an invalid pointer all default to off,
// so most steps give only a position and the button state.
struct SelectStep {
    glm::vec2 mouse;
    bool held;
    bool escape = false;
    bool gui = false;
    bool valid = true;
};

// What must hold right after that frame's Update.
struct SelectExpect {
    bool dragging;
    std::optional<ScreenBox> box;  // returned this frame
};

struct SelectScenario {
    const char* name;
    std::vector<SelectStep> steps;
    std::vector<SelectExpect> expected;
};

TEST(DragSelect, FrameSequences) {
    const SelectScenario scenarios[] = {
        {"a drag returns the box on release",
         {{{10, 10}, true}, {{30, 40}, true}, {{50, 60}, true}, {{55, 65}, false}},
         {{true, {}}, {true, {}}, {true, {}}, {false, ScreenBox{{10, 10}, {50, 60}}}}},
        {"a click without movement is a zero-size box",
         {{{10, 10}, true}, {{10, 10}, false}},
         {{true, {}}, {false, ScreenBox{{10, 10}, {10, 10}}}}},
        {"Escape cancels: no box, and the release does nothing",
         {{{10, 10}, true}, {{30, 40}, true, true}, {{30, 40}, false}},
         {{true, {}}, {false, {}}, {false, {}}}},
        {"a press over a window does nothing",
         {{{10, 10}, true, false, true}, {{30, 40}, true}, {{30, 40}, false}},
         {{false, {}}, {false, {}}, {false, {}}}},
        {"a drag that crosses a window still selects",
         {{{10, 10}, true}, {{300, 300}, true, false, true}, {{300, 300}, false, false, true}},
         {{true, {}}, {true, {}}, {false, ScreenBox{{10, 10}, {300, 300}}}}},
        {"a pointer the GUI lost keeps the last known end",
         {{{10, 10}, true}, {{40, 40}, true}, {{0, 0}, true, false, false, false}, {{0, 0}, false, false, false, false}},
         {{true, {}}, {true, {}}, {true, {}}, {false, ScreenBox{{10, 10}, {40, 40}}}}},
    };
    for (const SelectScenario& s : scenarios) {
        // On a length mismatch, fail and end the whole test before the loop below reads past the
        // end of expected.
        ASSERT_EQ(s.steps.size(), s.expected.size()) << s.name;
        // A fresh DragSelect and edge state for each scenario, so no drag carries over from the
        // one before.
        DragSelect drag;
        bool was_held = false;
        for (std::size_t i = 0; i < s.steps.size(); ++i) {
            const SelectStep& step = s.steps[i];
            DragInput in;
            in.mouse_screen = step.mouse;
            in.mouse_valid = step.valid;
            in.held = step.held;
            // The edges come from the previous step. In the Escape scenario, frame 2 (unheld after
            // held) still reports a release, although the drag was already cancelled.
            in.pressed = step.held && !was_held;
            in.released = !step.held && was_held;
            in.escape = step.escape;
            in.gui_wants_mouse = step.gui;
            was_held = step.held;

            const std::optional<ScreenBox> box = drag.Update(in);
            const std::string where = std::string(s.name) + ", frame " + std::to_string(i);
            EXPECT_EQ(drag.IsDragging(), s.expected[i].dragging) << where;
            // An ASSERT, so the expected box is dereferenced only when both sides hold one.
            ASSERT_EQ(box.has_value(), s.expected[i].box.has_value()) << where;
            if (box) {
                EXPECT_EQ(box->start, s.expected[i].box->start) << where;
                EXPECT_EQ(box->end, s.expected[i].box->end) << where;
            }
        }
    }
}

}  // namespace
