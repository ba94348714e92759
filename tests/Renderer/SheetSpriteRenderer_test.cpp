/*
 * Checks that SheetSpriteRenderer, given one sheet's texture, fills the framebuffer exactly as
 * SpriteRenderer does for the same instance batch. It also checks that it draws only a requested
 * record range and draws nothing for an empty texture. The fixture builds both renderers from
 * their v2 shader files. Each draw follows a Clear, and ReadAll or ReadPixel reads the result
 * back.
 */
#include "Renderer/SheetSpriteRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Renderer/FillInstances.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteRenderer.h"
#include "support/GLContext.h"
#include "support/PixelColors.h"

namespace {

class SheetSpriteRendererTest : public GLContextTest {
protected:
    void Clear() {
        // Opaque black background, so pixels no sprite covers compare equal to BLACK.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    SheetSpriteRenderer m_sheet{"shaders/v2/SheetSpriteVertex.glsl", "shaders/v2/SheetSpriteFragment.glsl"};
    SpriteRenderer m_sprites{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
};

// A 12 × 9 sheet of 3 × 3 cells of 4 × 3 texels, every texel its own colour, one cell half transparent.
std::shared_ptr<SpriteSheet> GradientSheet() {
    std::vector<u32> pixels(12 * 9);
    for (u32 y = 0; y < 9; ++y)
        for (u32 x = 0; x < 12; ++x) {
            // Inside the middle cell (x 4–7, y 3–5), texels with even x + y get alpha 0, e.g. (4,
            // 4) and (5, 3).
            const bool hole = x >= 4 && x < 8 && y >= 3 && y < 6 && (x + y) % 2 == 0;
            // Red is 20x, green 28y and blue 9(x + y). The largest values are 220, 224 and 171 at
            // x = 11, y = 8, so no channel spills into the next byte.
            pixels[y * 12 + x] = (hole ? 0x00000000u : 0xFF000000u) | (x * 20) | (y * 28) << 8 | ((x + y) * 9) << 16;
        }
    return rtest::MakeSheet(12, 9, 3, 3, pixels);
}

// Sprites of every frame (one past the grid too), rotated, offset, overlapping at several depths: the
// picture is the sprite renderer's, pixel for pixel.
TEST_F(SheetSpriteRendererTest, DrawsWhatTheSpriteRendererDrawsForOneSheet) {
    const auto sheet = GradientSheet();
    const SpriteTexture texture = SpriteTexture::Of(*sheet);
    std::vector<SpriteDraw> draws;
    for (int i = 0; i < 12; ++i) {
        // Frames run 0–9 through i % 10, and 9 lies past a 3 × 3 grid. z cycles 0, 1, 2, and every
        // fourth sprite is untinted white.
        SpriteInstance s{{20.0f + 19.3f * i, 30.0f + 15.7f * (i % 5), static_cast<float>(i % 3)},
                         {0.25f * i, -0.5f},
                         {37.0f + i, 29.0f - i},
                         0.3f * i,
                         i % 4 == 0 ? 0xFFFFFFFFu : 0xFF80C0FFu,
                         i % 10,
                         0};
        draws.push_back({s, texture});
    }
    SpriteInstanceBatch batch;
    rtest::FillWithDraws(batch, draws);
    ASSERT_EQ(batch.GetCount(), draws.size());

    Clear();
    m_sprites.Draw(rtest::PixelCamera(), batch, 0.0f, 0);
    // The sprite renderer's picture is the reference the sheet renderer must match exactly.
    const std::vector<u32> expected = ReadAll();
    Clear();
    m_sheet.Draw(rtest::PixelCamera(), batch, texture, 0, batch.GetCount());
    const std::vector<u32> drawn = ReadAll();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(drawn.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), BLACK), 0) << "the background shows somewhere";

    // Part of the batch: only those records; without a texture, nothing.
    Clear();
    // Start 11, count 1. Record 11 is centred at (232.3, 45.7), near the sampled pixel (232, 47),
    // while record 0 is centred on (20, 30).
    m_sheet.Draw(rtest::PixelCamera(), batch, texture, 11, 1);
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(20, 30), BLACK)) << "record 0 is not drawn";
    EXPECT_FALSE(rtest::ColorNear(ReadPixel(232, 47), BLACK)) << "record 11 is";
    Clear();
    // A default SpriteTexture must leave the whole frame at the clear colour.
    m_sheet.Draw(rtest::PixelCamera(), batch, SpriteTexture{}, 0, batch.GetCount());
    const std::vector<u32> nothing = ReadAll();
    EXPECT_EQ(std::count(nothing.begin(), nothing.end(), BLACK), static_cast<long>(nothing.size()));
}

}  // namespace
