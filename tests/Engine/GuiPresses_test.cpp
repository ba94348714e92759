#include "Engine/GuiPresses.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "support/HeadlessGuiContext.h"

namespace {

SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

class GuiPressesTest : public ::testing::Test {
protected:
    void SetUp() override { CreateHeadlessGuiContext(ImVec2(800, 600)); }
    void TearDown() override { ImGui::DestroyContext(); }

    // One GUI frame with the buttons down and the pointer where the GUI reads it, the presses put back.
    void Frame(ImVec2 pointer, bool left, bool right, bool middle) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        io.MouseDown[ImGuiMouseButton_Left] = left;
        io.MouseDown[ImGuiMouseButton_Right] = right;
        io.MouseDown[ImGuiMouseButton_Middle] = middle;
        ImGui::NewFrame();
        presses.PlaceClicks(io);
        ImGui::EndFrame();
    }

    GuiPresses presses;
};

// The pointer has moved on from where the buttons went down by the time the GUI reads it.
TEST_F(GuiPressesTest, EachClickIsWhereItsPressWas) {
    const ImGuiIO& io = ImGui::GetIO();
    Frame(ImVec2(10, 10), false, false, false);

    presses.Collect(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 120));
    presses.Collect(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 665, 515));  // the last press counts
    presses.Collect(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 30, 40));
    presses.Collect(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2));       // not a press
    presses.Collect(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 3, 4));       // a button the GUI does not track
    Frame(ImVec2(746, 580), false, true, true);
    EXPECT_TRUE(ImGui::IsMouseClicked(ImGuiMouseButton_Right));
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Right].x, 665.0f);
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Right].y, 515.0f);
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Middle].x, 30.0f);
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Middle].y, 40.0f);
    // Already dragged, in the frame of the click, as far as the pointer has gone from the press.
    EXPECT_TRUE(ImGui::IsMouseDragging(ImGuiMouseButton_Right));
    EXPECT_EQ(io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Middle], 716.0f * 716.0f + 540.0f * 540.0f);
    EXPECT_EQ(io.MouseDragMaxDistanceAbs[ImGuiMouseButton_Right].x, 746.0f - 665.0f);

    // Held: the GUI measures its drags from the press.
    presses.Clear();
    Frame(ImVec2(750, 580), false, true, true);
    EXPECT_EQ(ImGui::GetMouseDragDelta(ImGuiMouseButton_Right, 0.0f).x, 750.0f - 665.0f);
    EXPECT_EQ(ImGui::GetMouseDragDelta(ImGuiMouseButton_Right, 0.0f).y, 580.0f - 515.0f);
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Right].x, 665.0f) << "a held button keeps where it went down";
}

// A press the GUI does not report as a click in the frame (its button was already down) moves nothing,
// and a click without a press event stays where the GUI put it.
TEST_F(GuiPressesTest, OnlyAClickOfTheFrameMoves) {
    const ImGuiIO& io = ImGui::GetIO();
    Frame(ImVec2(200, 200), true, false, false);
    presses.Collect(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60));
    Frame(ImVec2(210, 200), true, true, false);
    EXPECT_FALSE(ImGui::IsMouseClicked(ImGuiMouseButton_Left));
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Left].x, 200.0f);
    EXPECT_TRUE(ImGui::IsMouseClicked(ImGuiMouseButton_Right));
    EXPECT_EQ(io.MouseClickedPos[ImGuiMouseButton_Right].x, 210.0f);
}

}  // namespace
