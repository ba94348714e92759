#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

ScreenshotResult SaveScreenshot(int width, int height, const std::string& path) {
    ScreenshotResult result;
    if (width <= 0 || height <= 0) {
        result.error = "empty window";
        return result;
    }
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<size_t>(height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // OpenGL's rows start at the bottom; PNG rows at the top.
    std::vector<std::uint8_t> flipped(pixels.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    }

    std::unordered_set<std::uint32_t> colours;
    for (size_t i = 0; i + 4 <= flipped.size(); i += 4 * 7) {
        std::uint32_t c = 0;
        std::memcpy(&c, &flipped[i], 4);
        colours.insert(c | 0xFF000000u);
        if (colours.size() > 4096) break;
    }
    result.distinct_colours = static_cast<unsigned>(colours.size());

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(flipped.data(), width, height, 32, static_cast<int>(row),
                                                              SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) {
        result.error = SDL_GetError();
        return result;
    }
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        result.error = IMG_GetError();
    } else {
        result.saved = true;
    }
    SDL_FreeSurface(surface);
    return result;
}
