/*
 * Exercises GUI layout and mouse-drag helpers on a headless 800 by 600 GUI context, made fresh for
 * each fixture test. AlignedButton is checked for where it lands in a fixed window and for
 * reporting a press on release. CenterNextWindow is checked for re-centring when the display
 * changes, and KeptOnDisplay for moving a window onto the display. MouseDragTracker is driven
 * frame by frame through SetMouse and Frame, with a GUI window over the top-left corner. The last
 * two tests move a Camera by the tracker's offset, the final one after GuiPresses has put a late
 * click back at its press point.
 */
#include "Engine/GuiUtils.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/GuiPresses.h"
#include "support/HeadlessGuiContext.h"

namespace {

// A GUI context without a renderer: frames are built and ended, nothing is drawn.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The 800 by 600 display fixes the positions CenterNextWindow is expected to give below.
        CreateHeadlessGuiContext(ImVec2(800, 600), false);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // Mouse state must be set before calling this, because NewFrame reads it; Render ends the
    // frame so the next one can begin.
    void Frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        body();
        ImGui::Render();
    }

    // Only the left and middle buttons are written; the right button keeps whatever the context
    // holds.
    static void SetMouse(ImVec2 pos, bool left, bool middle) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        io.MouseDown[ImGuiMouseButton_Left] = left;
        io.MouseDown[ImGuiMouseButton_Middle] = middle;
    }
};

struct ButtonPlacement {
    float left;         // button's left edge
    float right;        // button's right edge
    float content_min;  // content region of the window, screen x
    float content_max;
};

// A fixed position and size leave the content region as the only input to placement, and no
// scrollbar takes width from it. The region is read before AlignedButton moves the cursor, so the
// button's own placement cannot affect it.
ButtonPlacement PlaceButton(float window_width, const char* label, float align) {
    ButtonPlacement p{};
    ImGui::SetNextWindowPos(ImVec2(10, 10));
    ImGui::SetNextWindowSize(ImVec2(window_width, 100));
    ImGui::Begin("Aligned", nullptr, ImGuiWindowFlags_NoScrollbar);
    p.content_min = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMin().x;
    p.content_max = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    AlignedButton(label, align);
    p.left = ImGui::GetItemRectMin().x;
    p.right = ImGui::GetItemRectMax().x;
    ImGui::End();
    return p;
}

TEST_F(GuiTest, AlignedButtonPlacement) {
    struct Case {
        const char* name;
        float window_width;
        const char* label;
        float align;
    };
    const Case cases[] = {
        {"left", 300, "Done", 0.0f},
        {"centred", 300, "Done", 0.5f},
        {"right", 300, "Done", 1.0f},
        {"wider than the line, right-aligned", 60, "A label much wider than the window", 1.0f},
        {"wider than the line, centred", 60, "A label much wider than the window", 0.5f},
    };
    for (const auto& c : cases) {
        ButtonPlacement p{};
        Frame([&] { p = PlaceButton(c.window_width, c.label, c.align); });
        const float room = p.content_max - p.content_min;
        const float width = p.right - p.left;
        // A button at least as wide as the content region has no free space to share out, so it
        // must start at the region's left edge whatever the align.
        if (width >= room) {
            EXPECT_FLOAT_EQ(p.left, p.content_min) << c.name << ": the cursor must not move";
            continue;
        }
        const float gap_left = p.left - p.content_min;
        const float gap_right = p.content_max - p.right;
        // The left gap is the align's share of all free space: in the 300-wide window, align 0.5
        // gives equal gaps and 1.0 leaves no right gap. Half a pixel of slack allows for rounding.
        EXPECT_NEAR(gap_left, (gap_left + gap_right) * c.align, 0.5f) << c.name;
    }
}

TEST_F(GuiTest, AlignedButtonReportsAPress) {
    std::vector<bool> pressed;
    ImVec2 centre;
    auto frame = [&] {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(780, 100));
        ImGui::Begin("Press");
        pressed.push_back(AlignedButton("Done", 0.5f));
        // Recorded in every frame so the next SetMouse can aim at the button.
        centre = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2, (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
        ImGui::End();
    };
    // The first frame has the pointer away from the button and only records its centre. Hover,
    // press and release over that centre follow, and only the release frame reports true.
    SetMouse(ImVec2(700, 500), false, false);
    Frame(frame);
    SetMouse(centre, false, false);
    Frame(frame);
    SetMouse(centre, true, false);
    Frame(frame);
    SetMouse(centre, false, false);
    Frame(frame);
    EXPECT_EQ(pressed, (std::vector<bool>{false, false, false, true}));
}

TEST_F(GuiTest, CenterNextWindowFollowsTheDisplay) {
    ImVec2 pos;
    auto frame = [&] {
        ImGui::SetNextWindowSize(ImVec2(200, 100));
        CenterNextWindow();
        ImGui::Begin("Results");
        pos = ImGui::GetWindowPos();
        ImGui::End();
    };
    // Checked after two frames. The expected corner is the display centre less half the window:
    // (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
    Frame(frame);
    Frame(frame);
    EXPECT_FLOAT_EQ(pos.x, 300);
    EXPECT_FLOAT_EQ(pos.y, 250);
    // A new display size moves the window again: (1000 - 200) / 2 = 400 and (400 - 100) / 2 = 150.
    // The centring is therefore applied every frame, not only once.
    ImGui::GetIO().DisplaySize = ImVec2(1000, 400);
    Frame(frame);
    EXPECT_FLOAT_EQ(pos.x, 400);
    EXPECT_FLOAT_EQ(pos.y, 150);
}

// One frame of mouse input and what the tracker returns for it. A GUI window covers (0, 0)-(200, 200).
struct DragStep {
    ImVec2 mouse;
    bool left;
    bool middle;
    // Passed to Update as both the current world point and the press world point.
    glm::vec2 world;
    // The offset Update must return in this frame.
    glm::vec2 expected;
};

struct DragScenario {
    const char* name;
    // The ImGui mouse button the tracker follows.
    int button;
    std::vector<DragStep> steps;
};

TEST(KeptOnDisplay, AWindowShowsWholeMovedAsLittleAsItCanBe) {
    struct Case {
        const char* name;
        glm::vec2 pos, size, kept;
    };
    const Case cases[] = {
        {"inside: stays", {100, 50}, {300, 200}, {100, 50}},
        {"past the right edge", {1300, 8}, {450, 300}, {190, 8}},
        {"past the bottom", {10, 300}, {200, 200}, {10, 160}},
        {"above and left of it", {-40, -5}, {200, 100}, {0, 0}},
        {"taller than the display: its top on it", {100, 50}, {200, 500}, {100, 0}},
    };
    // On the 640 by 360 display, a window past the right edge moves to 640 - 450 = 190 and one
    // past the bottom to 360 - 200 = 160. A window taller than the display keeps its top at 0.
    for (const Case& c : cases) EXPECT_EQ(KeptOnDisplay(c.pos, c.size, {640, 360}), c.kept) << c.name;
}

TEST_F(GuiTest, MouseDragTracker) {
    // Each expected offset is the world point of the press frame minus the current one, e.g. 10 -
    // 12 = -2 and 10 - 11 = -1. A press over the panel, a release, or the other button gives zero.
    const DragScenario scenarios[] = {
        {"middle drag outside windows",
         ImGuiMouseButton_Middle,
         {{{400, 300}, false, false, {10, 10}, {0, 0}},
          {{400, 300}, false, true, {10, 10}, {0, 0}},  // pressed, not yet past the drag threshold
          {{420, 300}, false, true, {12, 10}, {-2, 0}},
          {{440, 310}, false, true, {14, 11}, {-4, -1}},
          {{440, 310}, false, false, {14, 11}, {0, 0}},  // released
          {{500, 310}, false, false, {20, 11}, {0, 0}}}},
        {"press over a GUI window starts no drag",
         ImGuiMouseButton_Middle,
         {{{100, 100}, false, false, {1, 1}, {0, 0}},
          {{100, 100}, false, true, {1, 1}, {0, 0}},
          {{300, 300}, false, true, {3, 3}, {0, 0}},
          {{400, 400}, false, true, {4, 4}, {0, 0}}}},
        {"release over a GUI window ends the drag",
         ImGuiMouseButton_Middle,
         {{{400, 300}, false, false, {40, 30}, {0, 0}},
          {{400, 300}, false, true, {40, 30}, {0, 0}},
          {{100, 100}, false, true, {10, 10}, {30, 20}},
          {{100, 100}, false, false, {10, 10}, {0, 0}},
          {{100, 100}, false, true, {10, 10}, {0, 0}},
          {{400, 300}, false, true, {40, 30}, {0, 0}}}},
        {"a left drag does not pan a middle-button tracker",
         ImGuiMouseButton_Middle,
         {{{400, 300}, false, false, {40, 30}, {0, 0}},
          {{400, 300}, true, false, {40, 30}, {0, 0}},
          {{450, 350}, true, false, {45, 35}, {0, 0}}}},
    };
    for (const auto& scenario : scenarios) {
        MouseDragTracker tracker;
        int step_index = 0;
        for (const DragStep& step : scenario.steps) {
            SetMouse(step.mouse, step.left, step.middle);
            // No step expects this value, so a frame in which Update never ran fails.
            glm::vec2 offset{-99, -99};
            Frame([&] {
                // The panel covers (0, 0)-(200, 200), so a pointer at (100, 100) is over a GUI
                // window.
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(200, 200));
                ImGui::Begin("Panel");
                ImGui::End();
                offset = tracker.Update(step.world, step.world, scenario.button);
            });
            EXPECT_EQ(offset, step.expected) << scenario.name << ", step " << step_index;
            ++step_index;
        }
        // Buttons are released and one more frame is run after each scenario, so the shared
        // context starts the next scenario with nothing held.
        SetMouse(ImVec2(400, 300), false, false);
        Frame([] {});
    }
}

TEST_F(GuiTest, DraggingKeepsTheGrabbedPointUnderTheCursor) {
    Camera camera({100, 50, 0}, 800, 600);
    camera.SetViewSize({80, 60});
    MouseDragTracker tracker;
    const ImVec2 path[] = {{400, 300}, {400, 300}, {430, 310}, {470, 280}, {520, 350}, {300, 200}};
    glm::vec2 grabbed{};
    for (std::size_t i = 0; i < std::size(path); ++i) {
        // The middle button is up only in the first frame, so the second frame carries the press.
        SetMouse(path[i], false, i > 0);
        Frame([&] {
            const glm::vec2 world = camera.ScreenToWorld(static_cast<i64>(path[i].x), static_cast<i64>(path[i].y));
            // The world point under the cursor as the button goes down; every later frame must
            // keep it under the cursor.
            if (i == 1) grabbed = world;
            // Moving the camera by the tracker's offset inside the frame is what keeps the grabbed
            // point in place.
            camera.Move(tracker.Update(world, PressWorldPosition(camera, ImGuiMouseButton_Middle), ImGuiMouseButton_Middle));
        });
        // Checked from the first frame after the press, once the camera has moved.
        if (i >= 2) {
            const glm::vec2 under_cursor = camera.ScreenToWorld(static_cast<i64>(path[i].x), static_cast<i64>(path[i].y));
            EXPECT_NEAR(under_cursor.x, grabbed.x, 1e-4f) << "step " << i;
            EXPECT_NEAR(under_cursor.y, grabbed.y, 1e-4f) << "step " << i;
        }
    }
}

// A slow frame reads the press with the pointer already 60 pixels on: the engine puts the click back at
// the press (GuiPresses), and the point pressed, not the one the pointer had reached, comes under the
// cursor in that same frame.
TEST_F(GuiTest, DraggingGrabsThePointPressedWhenTheFrameReadsItLate) {
    Camera camera({100, 50, 0}, 800, 600);
    camera.SetViewSize({80, 60});
    // Taken before the camera moves, so it is the world point the press landed on.
    const glm::vec2 pressed = camera.ScreenToWorld(400, 300);
    MouseDragTracker tracker;
    // A first frame with the button up, so the next frame reports the middle button as freshly
    // clicked.
    SetMouse(ImVec2(400, 300), false, false);
    Frame([] {});
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_MIDDLE;
    down.button.x = 400;
    down.button.y = 300;
    GuiPresses presses;
    presses.Collect(down);
    // The GUI reads the pointer 60 pixels right of and 30 below the press, with the button already
    // held.
    SetMouse(ImVec2(460, 330), false, true);
    Frame([&] {
        // Called inside the frame and before Update, so the click the frame reports sits at (400,
        // 300) rather than (460, 330) when PressWorldPosition is asked.
        presses.PlaceClicks(ImGui::GetIO());
        camera.Move(tracker.Update(camera.ScreenToWorld(460, 330), PressWorldPosition(camera, ImGuiMouseButton_Middle), ImGuiMouseButton_Middle));
    });
    // After the move, the screen point the pointer has reached maps back to the world point first
    // pressed.
    const glm::vec2 under_cursor = camera.ScreenToWorld(460, 330);
    EXPECT_NEAR(under_cursor.x, pressed.x, 1e-4f);
    EXPECT_NEAR(under_cursor.y, pressed.y, 1e-4f);
}

}  // namespace
