/*
 * Tests the two drawing helpers against the vertices they leave in the headless GUI's draw list.
 * DrawSelectionBox must put a filled rectangle under its outline, both faded by the style's alpha.
 * DrawFacingMarker must draw a white triangle of three vertices at the camera's screen positions
 * of the marker's world points.
 */
#include "Simulation/FieldSim/Client/DragDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Camera.h"
#include "HeadlessGui.h"
#include "Simulation/FieldSim/Client/DragArrow.h"

namespace {

class DragDrawingTest : public HeadlessGui {};

// Expected colour for a style alpha: the top byte is scaled by the factor and truncated, and the
// other three bytes are kept, so 0.5 halves the top byte, rounding down.
u32 WithAlpha(u32 colour, float factor) {
    const u32 a = static_cast<u32>(static_cast<float>(colour >> 24) * factor);  // the GUI truncates
    return (colour & 0x00FFFFFFu) | (a << 24);
}

TEST_F(DragDrawingTest, SelectionBoxOutlineOverFillWithTheStyleAlpha) {
    const float alphas[] = {1.0f, 0.5f};
    for (const float alpha : alphas) {
        ImGui::GetStyle().Alpha = alpha;
        // Dragged up and to the left: the box still spans both corners.
        Frame([] { DrawSelectionBox(ImGui::GetForegroundDrawList(), {{300, 200}, {100, 50}}); });
        const ImDrawList* list = DrawListOf("");
        ASSERT_NE(list, nullptr);
        const auto fill = VerticesOfColour(list, WithAlpha(SELECTION_BOX_FILL, alpha));
        const auto outline = VerticesOfColour(list, WithAlpha(SELECTION_BOX_OUTLINE, alpha));
        // Four fill vertices: one quad covering the rectangle.
        ASSERT_EQ(fill.size(), 4u) << alpha;
        EXPECT_FALSE(outline.empty()) << alpha;
        float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
        for (const ImVec2& p : fill) {
            min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
        }
        EXPECT_FLOAT_EQ(min_x, 100);
        EXPECT_FLOAT_EQ(max_x, 300);
        EXPECT_FLOAT_EQ(min_y, 50);
        EXPECT_FLOAT_EQ(max_y, 200);
        // The outline is drawn after the fill, so it lies on top.
        std::size_t first_outline = list->VtxBuffer.Size, last_fill = 0;
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            if (list->VtxBuffer[i].col == WithAlpha(SELECTION_BOX_FILL, alpha)) last_fill = i;
            if (list->VtxBuffer[i].col == WithAlpha(SELECTION_BOX_OUTLINE, alpha)) first_outline = std::min<std::size_t>(first_outline, i);
        }
        EXPECT_LT(last_fill, first_outline) << alpha;
    }
}

TEST_F(DragDrawingTest, FacingMarkerIsAWhiteTriangleAtTheScreenPoints) {
    Camera camera({10, 20, 0}, 1900, 1000);
    // A 190 by 100 view on a 1900 by 1000 screen gives 10 pixels per world unit, with the camera's
    // position at pixel (0, 0), as the check below bears out.
    camera.SetViewSize({190, 100});
    const auto marker = FacingMarker({{20, 30}, {40, 30}});
    Frame([&] { DrawFacingMarker(ImGui::GetForegroundDrawList(), camera, marker); });
    const auto verts = VerticesOfColour(DrawListOf(""), IM_COL32_WHITE);
    ASSERT_EQ(verts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const glm::vec2 expected = camera.WorldToScreen(marker[i]);
        EXPECT_NEAR(verts[i].x, expected.x, 0.01f);
        EXPECT_NEAR(verts[i].y, expected.y, 0.01f);
    }
    // World (30, 29) is 10 px per unit from (10, 20): the marker's middle sits near pixel (200, 90).
    EXPECT_NEAR((verts[0].x + verts[1].x) / 2, 200, 0.01f);
    EXPECT_NEAR(verts[0].y, 90, 0.01f);
}

}  // namespace
