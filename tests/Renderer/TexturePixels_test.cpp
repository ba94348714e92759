#include "Renderer/TexturePixels.h"

#include <gtest/gtest.h>

#include <vector>

#include "Renderer/RenderTestSupport.h"
#include "Renderer/Texture.h"
#include "support/GLContext.h"

namespace {

using TexturePixelsTest = GLContextTest;

// Rows of odd width read back whole and in order (no row padding), and a texture without an upload
// has nothing to read.
TEST_F(TexturePixelsTest, ReadsLevelZeroRowByRowFromTheTop) {
    std::vector<u32> pixels;
    for (u32 i = 0; i < 3 * 5; ++i) pixels.push_back(0xFF000000u | i * 0x010203u | (i % 2 == 0 ? 0 : 0x00800000u));
    pixels[7] &= 0x00FFFFFFu;  // one transparent texel keeps its colour
    const auto sheet = rtest::MakeSheet(3, 5, 1, 1, pixels);
    EXPECT_EQ(ReadTexturePixels(*sheet), pixels);

    const Texture unloaded("none.png", 0, 4, 4);
    EXPECT_TRUE(ReadTexturePixels(unloaded).empty());
}

}  // namespace
