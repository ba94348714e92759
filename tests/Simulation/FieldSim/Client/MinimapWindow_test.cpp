/*
 * Drives DrawMinimap through real GUI frames with no renderer, using one infantry marker and two
 * deployment zones. It checks where the window lands, then reads the rendered vertices by colour
 * to check what it drew. Mouse and wheel input are set before each frame to check how the window
 * moves and zooms the camera. Each Draw call is one full GUI frame. Any input set before it is
 * read in that frame, so the tests reset the wheel right after the frame that should see it.
 */
#include "Simulation/FieldSim/Client/MinimapWindow.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

#include "Engine/Camera.h"
#include "HeadlessGui.h"
#include "Simulation/FieldSim/Client/TeamColour.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

namespace {

class MinimapWindowTest : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        // The cursor starts far from the bottom-right corner, so the early frames neither hover
        // over the minimap nor click it.
        Mouse(ImVec2(10, 10));
        // One team-1 infantry division has a 100-unit front at separation 1 and its centre of mass
        // at (500, 500).
        markers.push_back(MakeDivisionMarker(Formation({{0, 0}, {100, 0}}, 100, 1.0f), {500, 500}, DivisionStatus::IDLE, 1, DivisionType::INFANTRY));
    }

    MinimapFrame Draw(const std::optional<Rect>& deck) {
        MinimapFrame frame;
        Frame([&] {
            MinimapScene scene{markers, zones, show_zones, 1000.0f};
            frame = DrawMinimap(camera, scene, deck);
        });
        return frame;
    }

    // The transform of the last frame's canvas.
    MinimapTransform Map(const MinimapFrame& f) const {
        const ImVec2 pad = ImGui::GetStyle().WindowPadding;
        // The transform is rebuilt from the drawn window: the origin is the window corner plus the
        // style padding, and the world size is 1000, the same value passed in MinimapScene.
        return MakeMinimapTransform({f.window->x0 + pad.x, f.window->y0 + pad.y}, {pad.x, pad.y}, f.window->Width(), 1000.0f);
    }

    Camera camera{{0, 0, 100}, 1900, 1000};
    std::vector<DivisionMarker> markers;
    // The upper and lower halves of the 1000-unit world, each inset by 4 units.
    std::vector<Rect> zones{{4, 4, 996, 496}, {4, 504, 996, 996}};
    bool show_zones = true;
};

TEST_F(MinimapWindowTest, FillsTheBottomRightCornerBesideTheDeck) {
    // This is the same centred 16-card deck that gives a 350 side in the layout test.
    const MinimapFrame f = Draw(Rect{372, 782, 1528, 1000});
    ASSERT_TRUE(f.window.has_value());
    EXPECT_FLOAT_EQ(f.window->x1, 1900);
    EXPECT_FLOAT_EQ(f.window->y1, 1000);
    EXPECT_FLOAT_EQ(f.window->Width(), 350);

    // No room right of a wide deck: no window at all.
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Draw(Rect{100, 782, 1850, 1000}).window.has_value());
    // Once the window stops being drawn, the GUI either never created it or no longer marks it
    // active.
    const ImGuiWindow* w = ImGui::FindWindowByName(MINIMAP_TITLE);
    EXPECT_TRUE(w == nullptr || !w->Active);
}

TEST_F(MinimapWindowTest, DrawsFrontsInTeamColourAndZonesOnlyDuringDeployment) {
    const MinimapFrame f = Draw(std::nullopt);
    ASSERT_TRUE(f.window.has_value());
    const MinimapTransform map = Map(f);
    const auto front = VerticesOfColour(DrawListOf(MINIMAP_TITLE), TeamColour(1));
    ASSERT_EQ(front.size(), 4u);  // one thick line
    // The front, 100 units long, re-centred on the centre of mass (500, 500).
    const glm::vec2 a = map.ToScreen({450, 500});
    const glm::vec2 b = map.ToScreen({550, 500});
    float min_x = 1e9f, max_x = -1e9f;
    for (const ImVec2& p : front) min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    EXPECT_NEAR(min_x, a.x, 0.6f);
    EXPECT_NEAR(max_x, b.x, 0.6f);
    EXPECT_NEAR(front[0].y, a.y, 1.1f);

    const size_t white_with_zones = VerticesOfColour(DrawListOf(MINIMAP_TITLE), IM_COL32_WHITE).size();
    show_zones = false;
    Draw(std::nullopt);
    const size_t white_without = VerticesOfColour(DrawListOf(MINIMAP_TITLE), IM_COL32_WHITE).size();
    // Each zone outline adds 16 white vertices, so hiding both zones removes 2 × 16.
    EXPECT_EQ(white_with_zones - white_without, 2u * 16u) << "two zone outlines";
    // The frame colour is drawn whether or not zones are shown.
    EXPECT_EQ(VerticesOfColour(DrawListOf(MINIMAP_TITLE), MINIMAP_FRAME_COLOUR).empty(), false);
}

TEST_F(MinimapWindowTest, HoldingTheLeftButtonMovesTheViewAndTheWheelZooms) {
    MinimapFrame f = Draw(std::nullopt);
    // Computed once: with no deck the window stays put, so the transform holds for every later
    // frame.
    const MinimapTransform map = Map(f);
    const glm::vec2 target = map.ToScreen({300, 700});
    // The cursor reaches the target in its own frame before the button goes down, so the press
    // happens with the cursor already over the canvas.
    Mouse(ImVec2(target.x, target.y));
    Draw(std::nullopt);
    Mouse(ImVec2(target.x, target.y), true);
    Draw(std::nullopt);
    // One canvas pixel covers 1000 / 318 ≈ 3.1 world units, so the 4-unit tolerance allows about a
    // pixel of rounding.
    EXPECT_NEAR(camera.GetCenter().x, 300, 4.0f);
    EXPECT_NEAR(camera.GetCenter().y, 700, 4.0f);

    // Dragging keeps moving the view.
    const glm::vec2 next = map.ToScreen({600, 200});
    Mouse(ImVec2(next.x, next.y), true);
    Draw(std::nullopt);
    EXPECT_NEAR(camera.GetCenter().x, 600, 4.0f);
    Mouse(ImVec2(next.x, next.y));
    Draw(std::nullopt);

    const float height = camera.GetViewSize().y;
    // The wheel is set for one frame only and cleared after it, so later frames do not keep
    // zooming.
    ImGui::GetIO().MouseWheel = -1.0f;
    f = Draw(std::nullopt);
    ImGui::GetIO().MouseWheel = 0.0f;
    EXPECT_TRUE(f.zoomed);
    EXPECT_GT(camera.GetViewSize().y, height) << "wheel down zooms out";

    // Away from the minimap nothing happens.
    Mouse(ImVec2(100, 100), true);
    // The cursor at (100, 100) is far from the minimap. Holding the button and rolling the wheel
    // there must neither zoom nor move the view.
    const glm::vec2 centre = camera.GetCenter();
    ImGui::GetIO().MouseWheel = 1.0f;
    f = Draw(std::nullopt);
    ImGui::GetIO().MouseWheel = 0.0f;
    EXPECT_FALSE(f.zoomed);
    EXPECT_EQ(camera.GetCenter(), centre);
}

}  // namespace
