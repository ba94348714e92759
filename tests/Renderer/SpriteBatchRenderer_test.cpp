/*
 * Tests SpriteBatchRenderer. It queues sprites, gives each new sheet a texture slot with its grid
 * info, and issues a draw call when the slots or the quad queue run out. The tests inspect the
 * queued slots and per-slot info and count draw calls across AddSprite and Render. They read
 * pixels to check frames, tints and extents. A death test checks that a null sheet ends the
 * process.
 */
#include "Renderer/SpriteBatchRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

class SpriteBatchRendererTest : public GLContextTest {
protected:
    SpriteBatchRenderer m_sprites{"shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl", 0};
};

// 24 × 8, 3 × 1 cells of 8 × 8: frame 0 red, 1 transparent, 2 yellow.
std::shared_ptr<SpriteSheet> StripSheet() {
    std::vector<u32> pixels(24 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x) pixels[static_cast<size_t>(y * 24 + x)] = x < 8 ? RED : x < 16 ? 0 : YELLOW;
    return rtest::MakeSheet(24, 8, 3, 1, pixels);
}

TEST_F(SpriteBatchRendererTest, FrameAndSlotTravelAsIntegerBits) {
    const auto blue = rtest::MakeSolidSheet(BLUE);
    const auto strip = StripSheet();
    m_sprites.AddSprite({40, 40, 0}, 10, 10, 0, WHITE, 0, blue.get());    // slot 1
    m_sprites.AddSprite({100, 40, 0}, 10, 10, 0, WHITE, 2, strip.get());  // slot 2, frame 2
    m_sprites.AddSprite({160, 40, 0}, 10, 10, 0, WHITE, 1, strip.get());  // transparent frame
    m_sprites.AddSprite({40, 120, 0}, 10, 10, 0, GREEN, 0, strip.get());  // frame 0 tinted green
    // The blue sheet is seen first and takes slot 1. All three strip sprites share slot 2, since a
    // known sheet keeps its slot.
    EXPECT_EQ(m_sprites.GetQueuedSlots(), (std::vector<u32>{1, 2, 2, 2}));
    // Info for slot 2 holds the strip's columns, rows, width and height: 3, 1, 24, 8.
    EXPECT_EQ(m_sprites.GetInfos()[2], glm::ivec4(3, 1, 24, 8));
    m_sprites.Render(rtest::PixelCamera());
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(40, 40), BLUE));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(48, 40), BLUE));  // half extents: 10 each side
    // (52, 40) is 12 from the centre, beyond the 10-unit half extent.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(52, 40), BLACK));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(100, 40), YELLOW));
    // Frame 1's texels have alpha 0, so the background stays.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(160, 40), BLACK));
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(40, 120), BLACK));  // red × green
}

TEST_F(SpriteBatchRendererTest, DrawCallsCountFlushesAndRenders) {
    m_sprites.Render(rtest::PixelCamera());
    EXPECT_EQ(m_sprites.GetDrawCalls(), 1);  // an empty queue still counts
    // Only the base texture is held after rendering an empty queue.
    EXPECT_EQ(m_sprites.GetTextureCount(), 1u);

    // Base texture 0 holds slot 0, so 15 sheets fill the slots and the 16th sheet draws first.
    std::vector<std::shared_ptr<SpriteSheet>> sheets;
    // Sheet i is a distinct green, i × 15 + 10 (10 up to 235), so every sprite can be told apart
    // after the flush.
    for (u32 i = 0; i < 16; ++i) sheets.push_back(rtest::MakeSolidSheet(0xFF000000 | (i * 15 + 10) << 8));
    // Six sprites per row, 40 apart from (20, 20), so sixteen sprites take rows 0–2.
    const auto at = [](u32 i) { return glm::vec3(20.0f + static_cast<float>(i % 6) * 40.0f, 20.0f + static_cast<float>(i / 6) * 40.0f, 0); };
    for (u32 i = 0; i < 15; ++i) m_sprites.AddSprite(at(i), 10, 10, 0, WHITE, 0, sheets[i].get());
    EXPECT_EQ(m_sprites.GetDrawCalls(), 1);
    EXPECT_EQ(m_sprites.GetTextureCount(), 16u);
    m_sprites.AddSprite(at(15), 10, 10, 0, WHITE, 0, sheets[15].get());
    // The 16th sheet finds no free slot, so the 15 queued sprites are drawn first and the queue
    // restarts with the new sheet in slot 1.
    EXPECT_EQ(m_sprites.GetDrawCalls(), 2);
    EXPECT_EQ(m_sprites.GetQueuedSlots(), std::vector<u32>{1});
    m_sprites.Render(rtest::PixelCamera());
    // Render draws the one sprite left, making three draw calls in total.
    EXPECT_EQ(m_sprites.GetDrawCalls(), 3);
    for (u32 i = 0; i < 16; ++i) {
        const glm::vec3 p = at(i);
        // Sprites from both draw calls are checked, each against its own sheet's green.
        EXPECT_TRUE(rtest::ColorNear(ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y)), 0xFF000000 | (i * 15 + 10) << 8)) << i;
    }

    m_sprites.ResetStats();
    EXPECT_EQ(m_sprites.GetDrawCalls(), 0);
}

TEST_F(SpriteBatchRendererTest, FullQueueDrawsBeforeTheNextSprite) {
    const auto sheet = rtest::MakeSolidSheet(GREEN);
    m_sprites.Render(rtest::PixelCamera());
    // Placed off screen, these only fill the queue to CAPACITY, still within the one draw call
    // from the earlier Render.
    for (u32 i = 0; i < QuadBatch::CAPACITY; ++i) m_sprites.AddSprite({-50, -50, 0}, 1, 1, 0, WHITE, 0, sheet.get());
    EXPECT_EQ(m_sprites.GetQueuedCount(), QuadBatch::CAPACITY);
    EXPECT_EQ(m_sprites.GetDrawCalls(), 1);
    // One sprite past capacity forces a flush, leaving just the new sprite queued.
    m_sprites.AddSprite({100, 100, 0}, 10, 10, 0, WHITE, 0, sheet.get());
    EXPECT_EQ(m_sprites.GetDrawCalls(), 2);
    EXPECT_EQ(m_sprites.GetQueuedCount(), 1u);
}

}  // namespace

namespace {

TEST(SpriteBatchRendererDeathTest, NullSheetIsABrokenInvariant) {
    SpriteBatchRenderer sprites("shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl", 0);
    // EXPECT_DEATH matches "got null sheet" against the dying process's stderr.
    EXPECT_DEATH(sprites.AddSprite({0, 0, 0}, 1, 1, 0, 0xFFFFFFFF, 0, nullptr), "got null sheet");
}

}  // namespace
