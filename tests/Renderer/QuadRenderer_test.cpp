/*
 * Draws quads through QuadRenderer with a pixel camera: rotated rectangles, textured quads whose
 * texel colour multiplies the quad's, and a seventeenth distinct texture forcing the queue to be
 * drawn before it takes a slot. The third constructor argument is the base texture id, held in
 * slot 0.
 */
#include "Renderer/QuadRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

class QuadRendererTest : public GLContextTest {};

struct RectCase {
    const char* name;
    float angle;
    std::vector<std::pair<int, int>> inside;
    std::vector<std::pair<int, int>> outside;
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class RotatedRects : public QuadRendererTest, public ::testing::WithParamInterface<RectCase> {};

// A 40 × 20 rectangle with its unrotated top-left corner at (100, 100), turned about that corner.
TEST_P(RotatedRects, TurnAboutTheirCorner) {
    const RectCase& c = GetParam();
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", 0);
    quads.AddRotatedRect({100, 100, 0}, 40, 20, c.angle, RED);
    quads.Render(rtest::PixelCamera());
    for (auto [x, y] : c.inside) EXPECT_TRUE(rtest::ColorNear(ReadPixel(x, y), RED)) << x << "," << y;
    for (auto [x, y] : c.outside) EXPECT_TRUE(rtest::ColorNear(ReadPixel(x, y), BLACK)) << x << "," << y;
}

// Unrotated, the rectangle covers x 100 to 140 and y 100 to 120, so (142, 110), (120, 122) and
// (98, 110) each lie just past one edge; turned a quarter, it covers x 80 to 100 and y 100 to 140.
INSTANTIATE_TEST_SUITE_P(Angles, RotatedRects,
                         ::testing::Values(RectCase{"Unrotated", 0.0f, {{101, 101}, {138, 118}}, {{142, 110}, {120, 122}, {98, 110}}},
                                           // y grows downwards: +90° swings the rectangle's width downwards.
                                           RectCase{"QuarterTurn", 1.5707964f, {{90, 130}, {82, 138}}, {{120, 110}, {102, 130}, {90, 142}}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(QuadRendererTest, TexturesMultiplyTheColourAndLowAlphaIsDiscarded) {
    // 3 × 1 texture: red, transparent, white.
    const auto texture = rtest::MakeSheet(3, 1, 1, 1, {RED, 0x10FFFFFF, WHITE});
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", 0);
    quads.AddQuad({128, 128, 0}, 60, 20, 0, GREEN);  // base texture 0 draws the plain colour
    // At z 1 with a grey tint; the samples at x 90, 128 and 170 read the red, transparent and
    // white texels in turn.
    quads.AddQuad({128, 60, 1}, 60, 20, 0, 0xFF808080, texture->GetID());
    quads.Render(rtest::PixelCamera());
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 128), GREEN));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(90, 60), 0xFF000080));   // red × grey
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 60), BLACK));       // alpha below one half
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(170, 60), 0xFF808080));  // white × grey
}

// 17 distinct textures after the base one: the 17th draws the queue first (with the matrix of the
// last Render) and takes slot 1; every quad still ends on screen in its own colour.
TEST_F(QuadRendererTest, SeventeenthTextureDrawsTheQueueFirst) {
    const auto base = rtest::MakeSolidSheet(WHITE);
    std::vector<std::shared_ptr<SpriteSheet>> textures;
    for (u32 i = 0; i < 16; ++i) textures.push_back(rtest::MakeSolidSheet(0xFF000000 | (i * 15 + 10) << 16 | 0x30));
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", base->GetID());
    // Render with an empty queue leaves only the base texture held and sets the matrix the later
    // flush uses.
    quads.Render(rtest::PixelCamera());
    EXPECT_EQ(quads.GetTextureCount(), 1u);

    // Six cells per row, 40 pixels apart from (20, 20), so at(16) is (180, 100).
    const auto at = [](u32 i) { return glm::vec3(20.0f + static_cast<float>(i % 6) * 40.0f, 20.0f + static_cast<float>(i / 6) * 40.0f, 0); };
    quads.AddQuad(at(16), 10, 10, 0, RED, base->GetID());
    // A quad using the base id needs no new slot and is queued with 0.
    EXPECT_EQ(quads.GetQueuedSlots().back(), 0u);
    for (u32 i = 0; i < 15; ++i) quads.AddQuad(at(i), 10, 10, 0, WHITE, textures[i]->GetID());
    EXPECT_EQ(quads.GetTextureCount(), 16u);
    EXPECT_EQ(quads.GetQueuedCount(), 16u);
    // Base plus 15 sheets fill all 16 slots, so this sheet draws the 16 queued quads first and is
    // queued alone, in slot 1 beside the base.
    quads.AddQuad(at(15), 10, 10, 0, WHITE, textures[15]->GetID());
    EXPECT_EQ(quads.GetQueuedCount(), 1u);
    EXPECT_EQ(quads.GetTextureCount(), 2u);
    EXPECT_EQ(quads.GetQueuedSlots(), std::vector<u32>{1});
    quads.Render(rtest::PixelCamera());
    EXPECT_EQ(quads.GetTextureCount(), 1u);

    for (u32 i = 0; i < 16; ++i) {
        const glm::vec3 p = at(i);
        EXPECT_TRUE(rtest::ColorNear(ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y)), 0xFF000000 | (i * 15 + 10) << 16 | 0x30)) << i;
    }
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(static_cast<int>(at(16).x), static_cast<int>(at(16).y)), RED));
}

}  // namespace
