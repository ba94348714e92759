/*
 * Gives the renderer tests a temporary directory per test, PNG writers, and in-memory sprite
 * sheets built from 0xAABBGGRR pixel words. It also provides a pixel-space view-projection, a
 * batch filler, a per-channel colour comparison and a texture read-back. SavePNG and MakeSheet
 * both copy pixels into an SDL RGBA32 surface. SavePNG writes that surface to disk, while
 * MakeSheet passes it to UploadSurface and wraps the returned id in a SpriteSheet. The GL helpers
 * bind, read and unbind, so they need a current GL context.
 */
#include "Renderer/RenderTestSupport.h"

#include "Engine/Camera.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace rtest {

ScratchDir::ScratchDir() {
    // Shared by every ScratchDir in the process. The post-increment keeps two directories apart
    // when they come from one test, or from tests with the same name.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test current_test_info() is null, so the name falls back to "scratch".
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    // Parameterised suites carry '/' in their names (e.g. "Files/ShippedPrograms"), which would
    // otherwise create nested directories.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    // Example: pid 4242, third directory made, test Suite.Case gives
    // <tmp>/qm-render-4242-2-Suite.Case. The pid keeps concurrently running test processes out of
    // each other's directories.
    m_path = std::filesystem::temp_directory_path() /
             ("qm-render-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps remove_all from throwing inside a destructor. A directory that
    // cannot be removed is left without any report.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void SavePNG(const std::string& path, int w, int h, const std::vector<u32>& pixels) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // A failing ASSERT_* here returns only from this void helper, not from the calling test.
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // Rows are copied one by one because surface->pitch may exceed w * 4. pixels must hold at
    // least w × h words.
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<u8*>(surface->pixels) + y * surface->pitch, pixels.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    // IMG_SavePNG returns 0 on success.
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(surface);
}

void SaveSolidPNG(const std::string& path, int w, int h, u32 color) {
    SavePNG(path, w, h, std::vector<u32>(static_cast<size_t>(w) * h, color));
}

void FillWithDraws(SpriteInstanceBatch& batch, const std::vector<SpriteDraw>& draws) {
    // next walks through draws. The callback returns false once every draw has been handed out,
    // which is how FillSpriteBatch learns where the input ends.
    size_t next = 0;
    FillSpriteBatch(batch, draws.size(), [&](SpriteDraw& d) {
        if (next == draws.size()) return false;
        d = draws[next++];
        return true;
    });
}

glm::mat4 PixelCamera() { return Camera({0.0f, 0.0f, 0.0f}, 256.0f, 256.0f).GetViewProjection(); }

std::shared_ptr<SpriteSheet> MakeSheet(int w, int h, int columns, int rows, const std::vector<u32>& pixels) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // Returns nullptr rather than asserting, because ASSERT_* can only be used in functions
    // returning void.
    if (!surface) return nullptr;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<u8*>(surface->pixels) + y * surface->pitch, pixels.data() + static_cast<size_t>(y) * w,
                    static_cast<size_t>(w) * 4);
    const UploadedImage image = UploadSurface(surface, "memory.png");
    // The sheet is built from the GL id and the sizes, not from the surface, so the surface can be
    // freed as soon as it is uploaded.
    SDL_FreeSurface(surface);
    return std::make_shared<SpriteSheet>("memory.png", image.id, w, h, columns, rows);
}

std::shared_ptr<SpriteSheet> MakeSolidSheet(u32 color, int w, int h) {
    return MakeSheet(w, h, 1, 1, std::vector<u32>(static_cast<size_t>(w) * h, color));
}

::testing::AssertionResult ColorNear(u32 actual, u32 expected, int tolerance) {
    // Compares the four bytes one at a time, so tolerance applies per channel. With the default 2,
    // 0xFF0000FD against 0xFF0000FF passes, but 0xFF0000FC fails; the message shows both full
    // words.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X, expected 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<u32> ReadTexture(u32 texture, int w, int h) {
    std::vector<u32> texels(static_cast<size_t>(w) * h);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A row of RGBA bytes is a multiple of 4, so alignment 4 adds no row padding. w and h must
    // match the texture's level 0, since glGetTexImage writes that whole level into texels.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

}  // namespace rtest
