#include "Renderer/ArrowRenderer.h"

#include <gtest/gtest.h>

#include "Renderer/FillInstances.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

class ArrowRendererTest : public GLContextTest {
protected:
    void Draw(const ArrowInstance& arrow) {
        ArrowInstanceBuffer buffer;
        FillInstances(buffer, 1, [&](std::span<ArrowInstance> out) {
            out[0] = arrow;
            return size_t{1};
        });
        m_renderer.Draw(rtest::PixelCamera(), buffer, {WIDTH, HEIGHT}, 0.0f, 0);
    }
    ArrowRenderer m_renderer{"shaders/v2/ArrowVertex.glsl", "shaders/v2/ArrowFragment.glsl"};
};

TEST_F(ArrowRendererTest, DrawsShaftAndWiderHead) {
    // From x 40 to 200 at y 128: shaft 16 wide, head 32 wide and 32 long (x 168..200).
    Draw(ArrowInstance{{40, 128, 0}, {200, 128, 0}, 16.0f, 0.0f, RED});
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 128), RED));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 133), RED));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 140), BLACK));  // beside the shaft
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(172, 140), RED));    // the head is wider
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(196, 128), RED));    // near the tip
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(210, 128), BLACK));  // past the tip
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(30, 128), BLACK));   // before the start
}

TEST_F(ArrowRendererTest, TransparentArrowsBlendAndOpaqueOnesDoNot) {
    ASSERT_TRUE(m_renderer.IsTransparent());
    Draw(ArrowInstance{{40, 60, 0}, {200, 60, 0}, 16.0f, 0.0f, 0x800000FF});
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 60), 0xFF000080, 3));

    m_renderer.SetTransparent(false);
    Draw(ArrowInstance{{40, 160, 0}, {200, 160, 0}, 16.0f, 0.0f, 0x800000FF});
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 160) | 0xFF000000, RED));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(ArrowRendererTest, HairlineArrowStillCoversAPixel) {
    // The physics view draws arrows 0.1 units wide; at one unit per pixel they must not vanish.
    Draw(ArrowInstance{{40.5f, 100.5f, 0}, {200.5f, 100.5f, 0}, 0.1f, 0.0f, RED});
    int lit = 0;
    for (int y = 98; y <= 103; ++y) lit += (ReadPixel(100, y) & 0xFF) > 0x40 ? 1 : 0;
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 3);
}

}  // namespace
