/*
 * Tests TextureManager's path-keyed cache on a live GL context, with PNGs written into a scratch
 * directory. Textures and sprite sheets load once and are handed out shared. Failed loads cache
 * nothing and can be retried. A path cached as a plain texture is refused as a sheet. Lookups,
 * Erase and Clear return and log as checked below.
 */
#include "Renderer/TextureManager.h"

#include <gtest/gtest.h>

#include "Engine/Log.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"
#include "support/Occurrences.h"

namespace {

class TextureManagerTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // When the GL fixture skipped the test there is no context, so no PNG is written and the
        // test body does not run.
        if (IsSkipped()) return;
        m_png = m_dir.File("a.png");
        rtest::SaveSolidPNG(m_png, 64, 32, 0xFF00FF00);
    }
    void TearDown() override {
        m_textures.Clear();  // the GL textures go before the context does
        GLContextTest::TearDown();
    }
    rtest::ScratchDir m_dir;
    std::string m_png;
    // Declared after m_dir, so it is destroyed before the scratch directory; TearDown has already
    // emptied it by then.
    TextureManager m_textures;
};

TEST_F(TextureManagerTest, LoadsATextureOnce) {
    LogCapture log;
    const auto first = m_textures.LoadTexture(m_png);
    const auto second = m_textures.LoadTexture(m_png);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Exactly one "Loaded Texture" line shows the second call was served from the cache without
    // decoding or uploading again.
    EXPECT_EQ(Occurrences(log.Text(), "MOD INFO: Loaded Texture"), 1u);
    EXPECT_EQ(m_textures.GetTextures().size(), 1u);
    EXPECT_EQ(m_textures.GetTexture(m_png), first);
}

// later.png does not exist yet, so both loads fail and leave the cache empty. Once the file is
// written, the same path loads as a sheet, which proves the failure was not remembered.
TEST_F(TextureManagerTest, FailedLoadStoresNothingAndIsRetried) {
    const std::string later = m_dir.File("later.png");
    EXPECT_EQ(m_textures.LoadTexture(later), nullptr);
    EXPECT_EQ(m_textures.LoadSpriteSheet(later, 2, 2), nullptr);
    EXPECT_TRUE(m_textures.GetTextures().empty());
    rtest::SaveSolidPNG(later, 8, 8, 0xFFFFFFFF);
    EXPECT_NE(m_textures.LoadSpriteSheet(later, 2, 2), nullptr);
    EXPECT_EQ(m_textures.GetTextures().size(), 1u);
}

TEST_F(TextureManagerTest, CachedSheetKeepsItsFirstGrid) {
    LogCapture log;
    const auto first = m_textures.LoadSpriteSheet(m_png, 4, 2);
    // On a cache hit the grid arguments are ignored: asking for 8 x 8 returns the 4 x 2 sheet
    // already stored.
    const auto second = m_textures.LoadSpriteSheet(m_png, 8, 8);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->GetColumnCount(), 4);
    EXPECT_EQ(second->GetRowCount(), 2);
    EXPECT_EQ(Occurrences(log.Text(), "MOD INFO: Loaded Texture"), 1u);
    // A sheet is a texture too: the texture cache hands the same object out.
    EXPECT_EQ(m_textures.LoadTexture(m_png), first);
    EXPECT_EQ(m_textures.GetSpriteSheet(m_png), first);
}

TEST_F(TextureManagerTest, PlainTextureIsNeverHandedOutAsASheet) {
    const auto texture = m_textures.LoadTexture(m_png);
    ASSERT_NE(texture, nullptr);
    LogCapture log;
    // The cached entry is a plain texture, so LoadSpriteSheet returns null with an error rather
    // than reloading or casting it; the lookup below then warns as well.
    EXPECT_EQ(m_textures.LoadSpriteSheet(m_png, 4, 2), nullptr);
    EXPECT_TRUE(log.Contains("RENDER ERROR: TextureManager: " + m_png + " is loaded as a texture, not as a sprite sheet\n"))
        << log.Text();
    EXPECT_EQ(m_textures.GetSpriteSheet(m_png), nullptr);
    EXPECT_TRUE(log.Contains("RENDER WARN: TextureManager: SpriteSheet " + m_png + " not found returning nullptr\n"));
    EXPECT_EQ(m_textures.GetTexture(m_png), texture);  // still cached as it was
}

TEST_F(TextureManagerTest, BadGridIsAFailedLoad) {
    // A 0-column grid fails like a missing file and stores nothing, so a valid grid on the same
    // path loads afresh.
    EXPECT_EQ(m_textures.LoadSpriteSheet(m_png, 0, 2), nullptr);
    EXPECT_TRUE(m_textures.GetTextures().empty());
    const auto sheet = m_textures.LoadSpriteSheet(m_png, 2, 1);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetColumnCount(), 2);
}

TEST_F(TextureManagerTest, LookupsEraseAndClear) {
    LogCapture log;
    EXPECT_EQ(m_textures.GetTexture("nowhere.png"), nullptr);
    EXPECT_TRUE(log.Contains("RENDER WARN: TextureManager: Texture nowhere.png not found returning nullptr\n"));

    const auto held = m_textures.LoadTexture(m_png);
    const std::string other = m_dir.File("b.png");
    rtest::SaveSolidPNG(other, 2, 2, 0xFFFFFFFF);
    m_textures.LoadTexture(other);
    // Erase returns how many entries it removed: 1 the first time, 0 once the path is gone.
    EXPECT_EQ(m_textures.Erase(other), 1u);
    EXPECT_EQ(m_textures.Erase(other), 0u);

    log.Clear();
    m_textures.Clear();
    // Clear warns for each entry still shared outside the cache. Here that is only m_png, held by
    // the cache and by `held` (count 2); b.png was already erased.
    EXPECT_EQ(log.Text(), "RENDER WARN: TextureManager: " + m_png + " ref count 2 > 1, potential leak\n");
    EXPECT_TRUE(m_textures.GetTextures().empty());
    // After Clear the cache's reference is gone, leaving `held` as the sole owner.
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
