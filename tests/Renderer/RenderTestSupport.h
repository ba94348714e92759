#pragma once
// Helpers for the renderer tests: a scratch directory, tiny PNGs made on the spot, a camera whose
// world units are window pixels, and GL read-backs of textures and instance buffers.
#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>
#include <glm/mat4x4.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Types.h"
#include "Renderer/FillInstances.h"
#include "Renderer/SpriteSheet.h"

namespace rtest {

// A directory of its own for one test, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Writes a w × h RGBA PNG; pixels are 0xAABBGGRR words, row by row from the top.
void SavePNG(const std::string& path, int w, int h, const std::vector<u32>& pixels);
// A one-colour PNG.
void SaveSolidPNG(const std::string& path, int w, int h, u32 color);

// The view-projection of a camera at the origin over a 256 × 256 window: world (x, y) is window
// pixel (x, y), y downwards.
glm::mat4 PixelCamera();

// A sheet uploaded straight from pixels (0xAABBGGRR, row 0 first), without a file.
std::shared_ptr<SpriteSheet> MakeSheet(int w, int h, int columns, int rows, const std::vector<u32>& pixels);
std::shared_ptr<SpriteSheet> MakeSolidSheet(u32 color, int w = 4, int h = 4);

// Fills the batch with these draws, in order.
void FillWithDraws(SpriteInstanceBatch& batch, const std::vector<SpriteDraw>& draws);

// Colours match within `tolerance` per channel (blending and smoothing round).
::testing::AssertionResult ColorNear(u32 actual, u32 expected, int tolerance = 2);

// The texels of a GL texture as 0xAABBGGRR words, row 0 first.
std::vector<u32> ReadTexture(u32 texture, int w, int h);

// `count` records of type T from the start of a GL buffer.
template <class T>
std::vector<T> ReadBuffer(u32 buffer, size_t count) {
    std::vector<T> out(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(T)), out.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

}  // namespace rtest
