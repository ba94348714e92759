/*
 * Checks that PixelPerfect resizes a camera's view to a whole-pixel scale and keeps its centre,
 * both when it is called directly and when the camera section's button is clicked in a headless
 * GUI.
 */
#include "Simulation/FieldSim/Client/CameraDebug.h"

#include <gtest/gtest.h>

#include "Engine/Camera.h"
#include "HeadlessGui.h"

namespace {

TEST(CameraDebug, PixelPerfectKeepsTheCentre) {
    struct Case {
        glm::vec2 viewport;
        glm::vec2 view;
    };
    // In both cases the expected view is the viewport divided by 16 on each axis, e.g. 1900 / 16 =
    // 118.75 and 1026 / 16 = 64.125, whatever the 500 x 300 view set before.
    const Case cases[] = {{{1900, 1000}, {118.75f, 62.5f}}, {{1824, 1026}, {114.0f, 64.125f}}};
    for (const Case& c : cases) {
        Camera camera({40, 30, 100}, c.viewport.x, c.viewport.y);
        camera.SetViewSize({500, 300});
        const glm::vec2 centre = camera.GetCenter();
        PixelPerfect(camera);
        EXPECT_FLOAT_EQ(camera.GetViewSize().x, c.view.x);
        EXPECT_FLOAT_EQ(camera.GetViewSize().y, c.view.y);
        EXPECT_FLOAT_EQ(camera.GetCenter().x, centre.x);
        EXPECT_FLOAT_EQ(camera.GetCenter().y, centre.y);
    }
}

class CameraSectionTest : public HeadlessGui {};

TEST_F(CameraSectionTest, PixelPerfectButton) {
    Camera camera({0, 0, 100}, 1900, 1000);
    ImVec2 button{};
    auto frame = [&] {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(500, 400));
            ImGui::Begin("Debug Menu");
            ImGui::SetNextItemOpen(true);
            DrawCameraSection(camera);
            // The last item the section submits is taken as the button, and the centre of its rect
            // is where the pointer goes next.
            button = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2, (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2);
            ImGui::End();
        });
    };
    // The first frame lays out the window with the pointer outside its 500 x 400 area, so the
    // button's place is known before it is hovered, pressed and released on the later frames.
    Mouse(ImVec2(700, 700));
    frame();
    Mouse(button);
    frame();
    Mouse(button, true);
    frame();
    Mouse(button);
    frame();
    // The click must give the same view as the direct call for this 1900 x 1000 viewport, with the
    // centre unchanged.
    EXPECT_FLOAT_EQ(camera.GetViewSize().x, 118.75f);
    EXPECT_FLOAT_EQ(camera.GetViewSize().y, 62.5f);
    EXPECT_FLOAT_EQ(camera.GetCenter().x, 950);
    EXPECT_FLOAT_EQ(camera.GetCenter().y, 500);
}

}  // namespace
