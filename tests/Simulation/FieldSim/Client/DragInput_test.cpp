#include "Simulation/FieldSim/Client/DragInput.h"

#include <gtest/gtest.h>

#include "Engine/Camera.h"
#include "HeadlessGui.h"

namespace {

class DragInputTest : public HeadlessGui {};

TEST_F(DragInputTest, EdgesPointerAndGuiOwnershipFromTheGuiState) {
    Camera camera({100, 200, 0}, 1900, 1000);
    camera.SetViewSize({190, 100});  // 10 pixels per world unit
    DragInput in;
    auto frame = [&](bool escape = false) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(200, 200));
            ImGui::Begin("Panel");
            ImGui::End();
            in = ReadDragInput(ImGuiMouseButton_Right, camera, escape);
        });
    };

    Mouse(ImVec2(500, 300));
    frame();
    EXPECT_TRUE(in.mouse_valid);
    EXPECT_EQ(in.mouse_screen, glm::vec2(500, 300));
    EXPECT_EQ(in.mouse_world, glm::vec2(150, 230));
    EXPECT_FALSE(in.pressed || in.held || in.released || in.gui_wants_mouse);

    Mouse(ImVec2(500, 300), false, true);
    ImGui::GetIO().KeyCtrl = true;
    frame(true);
    EXPECT_TRUE(in.pressed && in.held && !in.released);
    EXPECT_TRUE(in.ctrl);
    EXPECT_TRUE(in.escape);
    EXPECT_FLOAT_EQ(in.dt, 1.0f / 60.0f);

    frame();
    EXPECT_TRUE(!in.pressed && in.held && !in.released);
    EXPECT_FALSE(in.escape);

    Mouse(ImVec2(500, 300), false, false);
    frame();
    EXPECT_TRUE(!in.pressed && !in.held && in.released);

    // Over a window the GUI wants the mouse; the left button is not the one asked about.
    Mouse(ImVec2(100, 100), true, false);
    frame();
    EXPECT_TRUE(in.gui_wants_mouse);
    EXPECT_FALSE(in.pressed || in.held);

    // No pointer (outside the game window): no position, and never a huge cast.
    Mouse(ImVec2(-FLT_MAX, -FLT_MAX));
    frame();
    EXPECT_FALSE(in.mouse_valid);
    EXPECT_EQ(in.mouse_world, glm::vec2(0, 0));
}

// The engine puts a click back where its press was (GuiPresses): in that frame the drags see the pointer
// there, wherever it has got to; from the next frame on, where it is.
TEST_F(DragInputTest, ThePressFrameSeesThePointerWhereItWentDown) {
    Camera camera({100, 200, 0}, 1900, 1000);
    camera.SetViewSize({190, 100});  // 10 pixels per world unit
    DragInput left, right;
    auto frame = [&](ImVec2 press) {
        Frame([&] {
            ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Right] = press;
            left = ReadDragInput(ImGuiMouseButton_Left, camera, false);
            right = ReadDragInput(ImGuiMouseButton_Right, camera, false);
        });
    };
    Mouse(ImVec2(500, 300));
    frame(ImVec2(500, 300));
    Mouse(ImVec2(746, 580), false, true);
    frame(ImVec2(665, 515));
    EXPECT_TRUE(right.pressed && right.mouse_valid);
    EXPECT_EQ(right.mouse_screen, glm::vec2(665, 515));
    EXPECT_EQ(right.mouse_world, glm::vec2(166.5f, 251.5f));
    EXPECT_EQ(left.mouse_screen, glm::vec2(746, 580)) << "the other button is not pressed: the pointer as it is";

    frame(ImVec2(665, 515));
    EXPECT_FALSE(right.pressed);
    EXPECT_EQ(right.mouse_screen, glm::vec2(746, 580));
}

}  // namespace
