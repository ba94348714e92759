/*
 * Tests SpriteRenderer drawing SpriteInstanceBatch contents through the pixel camera and through a
 * moved, zoomed camera. It covers frame and texture-slot selection, untextured sprites,
 * full-extent sizes, offsets, tint and depth order. It also covers a batch list split into several
 * batches, a record sub-range, and an empty batch. Each test fills a batch through FillWithDraws
 * or FillSpriteBatch, draws once, and samples pixels with ReadPixel against the PixelColors
 * constants.
 */
#include "Renderer/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Camera.h"
#include "Renderer/FillInstances.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

// White channels with alpha 0. Frame 2 reads as black only if its fragments are discarded, not if
// they are drawn at full colour.
constexpr u32 CLEAR = 0x00FFFFFF;

class SpriteRendererTest : public GLContextTest {
protected:
    SpriteRenderer m_renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
};

SpriteInstance Sprite(glm::vec3 position, glm::vec2 size, u32 color = WHITE) {
    // No offset, no rotation, frame 0 and a zero last field: only position, size and colour vary.
    return SpriteInstance{position, {0, 0}, size, 0.0f, color, 0, 0};
}

// A 16 × 16 sheet of 2 × 2 cells: frame 0 red, 1 green, 2 transparent, 3 yellow.
std::shared_ptr<SpriteSheet> QuarterSheet() {
    std::vector<u32> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Row-major frame index (y / 8) × 2 + x / 8, so texel (12, 3) is frame 1 and (3, 12)
            // is frame 2.
            const int frame = (y / 8) * 2 + x / 8;
            pixels[static_cast<size_t>(y * 16 + x)] = frame == 0 ? RED : frame == 1 ? GREEN : frame == 2 ? CLEAR : YELLOW;
        }
    return rtest::MakeSheet(16, 16, 2, 2, pixels);
}

TEST_F(SpriteRendererTest, FrameAndSlotTravelAsIntegerBits) {
    const auto blue = rtest::MakeSolidSheet(BLUE);
    const auto quarters = QuarterSheet();
    std::vector<SpriteDraw> draws = {
        {Sprite({40, 40, 0}, {20, 20}), SpriteTexture::Of(*blue)},  // takes slot 1
        {[] { auto s = Sprite({100, 40, 0}, {20, 20}); s.frame = 3; return s; }(), SpriteTexture::Of(*quarters)},
        {[] { auto s = Sprite({160, 40, 0}, {20, 20}); s.frame = 1; return s; }(), SpriteTexture::Of(*quarters)},
        {[] { auto s = Sprite({220, 40, 0}, {20, 20}); s.frame = 2; return s; }(), SpriteTexture::Of(*quarters)},
        {Sprite({40, 120, 0}, {20, 20}, GREEN), SpriteTexture{}},  // untextured: the colour alone
    };
    SpriteInstanceBatch batch;
    rtest::FillWithDraws(batch, draws);
    ASSERT_EQ(batch.GetCount(), 5u);
    // Two slots for the two sheets. The untextured draw takes none.
    ASSERT_EQ(batch.GetTextureCount(), 2u);

    m_renderer.Draw(rtest::PixelCamera(), batch, 0.0f, 0);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(40, 40), BLUE));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 40), YELLOW));  // slot 2, frame 3
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(160, 40), GREEN));   // slot 2, frame 1
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(220, 40), BLACK));   // transparent texels are discarded
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(40, 120), GREEN));
    // Full extents: a 20-unit sprite reaches 10 units from its centre.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(48, 40), BLUE));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(52, 40), BLACK));
    // (40, 80) is 40 units below the centre, far past its reach.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(40, 80), BLACK));
}

TEST_F(SpriteRendererTest, OffsetColourAndDepthApply) {
    const auto white = rtest::MakeSolidSheet(WHITE);
    std::vector<SpriteDraw> draws = {
        // In front (larger z) although drawn first.
        {Sprite({100, 100, 5}, {40, 40}, RED), SpriteTexture::Of(*white)},
        {Sprite({120, 100, 1}, {40, 40}, BLUE), SpriteTexture::Of(*white)},
        {[] { auto s = Sprite({30, 200, 0}, {10, 10}, GREEN); s.offset = {20, 0}; return s; }(),
         SpriteTexture::Of(*white)},
    };
    SpriteInstanceBatch batch;
    rtest::FillWithDraws(batch, draws);
    m_renderer.Draw(rtest::PixelCamera(), batch, 0.0f, 0);
    // At x = 110 the red square (80–120) and the blue one (100–140) overlap, so the depth test
    // decides the colour.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(110, 100), RED));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(130, 100), BLUE));
    // The offset of 20 moves the green sprite from x = 30 to 50, so its own position stays black.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(50, 200), GREEN));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(30, 200), BLACK));
}

// A camera looking at (100, 50) with 128 world units across the 256-pixel window: two pixels a unit.
TEST_F(SpriteRendererTest, DrawsThroughAMovedAndZoomedCamera) {
    // (132 − 100) × 2 = 64 and (82 − 50) × 2 = 64, so the camera position is the window's top-left
    // corner here, not its centre.
    Camera camera({100.0f, 50.0f, 0.0f}, 256.0f, 256.0f);
    camera.SetViewSize({128.0f, 128.0f});
    const auto white = rtest::MakeSolidSheet(WHITE);
    SpriteInstanceBatch batch;
    bool done = false;
    FillSpriteBatch(batch, 1, [&](SpriteDraw& d) {
        if (done) return false;
        d = {Sprite({132, 82, 0}, {8, 8}, GREEN), SpriteTexture::Of(*white)};
        done = true;
        return true;
    });
    m_renderer.Draw(camera.GetViewProjection(), batch, 0.0f, 0);
    // World (132, 82) is pixel (64, 64); the sprite spans 16 pixels.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(64, 64), GREEN));
    // The sprite's 8 units become 16 pixels, ±8 around 64: 57 and 71 are inside and 74 is outside.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(57, 57), GREEN));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(71, 71), GREEN));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(74, 64), BLACK));
    // Pixel (132, 82) is where the sprite would land if the camera were ignored.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(132, 82), BLACK));
}

TEST_F(SpriteRendererTest, EveryBatchOfAListDrawsWithItsOwnTextures) {
    std::vector<std::shared_ptr<SpriteSheet>> sheets;
    // Sheet i has green i × 12 + 10 (10 to 238) and red 0x40, one sheet per sprite.
    for (u32 i = 0; i < 20; ++i) sheets.push_back(rtest::MakeSolidSheet(0xFF000000 | (i * 12 + 10) << 8 | 0x40));
    u32 next = 0;
    auto list = SpriteBatchList::Create();
    FillSpriteBatchList(*list, 20, [&](SpriteDraw& d) {
        if (next == 20) return false;
        const glm::vec3 at(20.0f + static_cast<float>(next % 5) * 40.0f, 20.0f + static_cast<float>(next / 5) * 40.0f, 0);
        d = {Sprite(at, {20, 20}), SpriteTexture::Of(*sheets[next])};
        ++next;
        return true;
    });
    // Twenty distinct sheets ended up spread over exactly two batches of the list.
    ASSERT_EQ(list->GetUsed(), 2u);
    m_renderer.Draw(rtest::PixelCamera(), *list, 0.0f, 0);
    for (u32 i = 0; i < 20; ++i) {
        const int x = 20 + static_cast<int>(i % 5) * 40;
        const int y = 20 + static_cast<int>(i / 5) * 40;
        // Every sprite must be sampled from its own batch's textures, in whichever batch it
        // landed.
        EXPECT_TRUE(rtest::ColorNear(ReadPixel(x, y), 0xFF000000 | (i * 12 + 10) << 8 | 0x40)) << "sprite " << i;
    }
}

// A part of a batch: only its records, with the batch's textures.
TEST_F(SpriteRendererTest, APartOfABatchDrawsOnlyItsRecords) {
    const auto quarters = QuarterSheet();
    std::vector<SpriteDraw> draws;
    for (int i = 0; i < 4; ++i) {
        auto s = Sprite({40.0f + 50.0f * i, 60, 0}, {20, 20});
        // Frame 3 (yellow) everywhere except sprite 2, which shows frame 1 (green).
        s.frame = i == 2 ? 1 : 3;
        draws.push_back({s, SpriteTexture::Of(*quarters)});
    }
    SpriteInstanceBatch batch;
    rtest::FillWithDraws(batch, draws);
    // First record 1, count 2: the sprites at x = 90 and 140 are drawn, while those at 40 and 190
    // are not.
    m_renderer.Draw(rtest::PixelCamera(), batch, 1, 2, 0.0f, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(40, 60), BLACK));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(90, 60), YELLOW));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(140, 60), GREEN));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(190, 60), BLACK));
}

TEST_F(SpriteRendererTest, AnEmptyBatchDrawsNothing) {
    SpriteInstanceBatch batch;
    m_renderer.Draw(rtest::PixelCamera(), batch, 0.0f, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Drawing an empty batch raises no GL error and leaves the clear colour.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(128, 128), BLACK));
}

}  // namespace
