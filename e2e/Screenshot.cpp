/*
 * Reads the GL back buffer into a top-down RGBA picture, writes pictures as PNG through SDL_image,
 * and answers pixel questions about them. The questions cover whether a colour matches near a
 * point, what share of points have such a match, and what share of a region differs between two
 * pictures. Fixed colour tests classify the game's green, red and white.
 */
#include "Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

Rgb Picture::At(int x, int y) const {
    // Four bytes per pixel, row-major from the top: in an 800-wide picture, (2, 1) starts at (800
    // + 2) * 4 = 3208. Callers keep x and y inside the picture.
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

Picture CapturePicture(int width, int height) {
    Picture picture;
    // A zero or negative size gives a picture that reports Empty.
    if (width <= 0 || height <= 0) return picture;
    const size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<size_t>(height));
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, matching the buffer's row of width * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows start at the bottom.
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(pixels.size());
    // Row y of the picture is GL row height-1-y, so y = 0 is the top of the window.
    for (int y = 0; y < height; ++y)
        std::memcpy(&picture.rgba[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    return picture;
}

std::string SavePng(const Picture& picture, const std::string& path) {
    if (picture.Empty()) return "empty picture";
    std::vector<std::uint8_t> opaque = picture.rgba;
    // Alpha is forced to 255 on a copy, so the PNG is opaque whatever alpha the back buffer held.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // SDL's ABGR8888 is a packed format, which on a little-endian machine means R, G, B, A bytes
    // in memory. The surface borrows the bytes of opaque and is freed before opaque goes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(opaque.data(), picture.width, picture.height, 32, picture.width * 4,
                                                              SDL_PIXELFORMAT_ABGR8888);
    if (surface == nullptr) return SDL_GetError();
    std::string error;
    if (IMG_SavePNG(surface, path.c_str()) != 0) error = IMG_GetError();
    SDL_FreeSurface(surface);
    return error;
}

bool AnyNear(const Picture& picture, glm::vec2 at, int radius, const std::function<bool(Rgb)>& match) {
    const int cx = static_cast<int>(std::lround(at.x)), cy = static_cast<int>(std::lround(at.y));
    // The square is clamped to the picture. For example, radius 2 at (0.4, 0.6) rounds to (0, 1),
    // so it scans x 0..2 and y 0..3.
    for (int y = std::max(0, cy - radius); y <= std::min(picture.height - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(picture.width - 1, cx + radius); ++x)
            if (match(picture.At(x, y))) return true;
    return false;
}

float ShareNear(const Picture& picture, const std::vector<glm::vec2>& points, int radius, const std::function<bool(Rgb)>& match) {
    int inside = 0, found = 0;
    for (const glm::vec2& p : points) {
        // A coordinate equal to the width or height is already outside. Skipped points count
        // neither as found nor as tried.
        if (p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(picture.width) || p.y >= static_cast<float>(picture.height)) continue;
        ++inside;
        if (AnyNear(picture, p, radius, match)) ++found;
    }
    return inside == 0 ? 0.0f : static_cast<float>(found) / static_cast<float>(inside);
}

float DifferingShare(const Picture& a, const Picture& b, const Rect& region, int tolerance) {
    // Pictures of different sizes count as wholly different.
    if (a.width != b.width || a.height != b.height) return 1.0f;
    // The region is clamped with exclusive upper bounds; a region that is empty after clamping
    // gives 0.
    const int x0 = std::max(0, static_cast<int>(region.x0)), y0 = std::max(0, static_cast<int>(region.y0));
    const int x1 = std::min(a.width, static_cast<int>(region.x1)), y1 = std::min(a.height, static_cast<int>(region.y1));
    int total = 0, differing = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            ++total;
            // The uint8 channels are promoted to int, so the differences are signed before abs.
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) ++differing;
        }
    return total == 0 ? 0.0f : static_cast<float>(differing) / static_cast<float>(total);
}

bool IsPureGreen(Rgb c) { return c.g >= 200 && c.r <= 60 && c.b <= 60; }
bool IsPureRed(Rgb c) { return c.r >= 200 && c.g <= 60 && c.b <= 60; }
bool IsWhite(Rgb c) { return c.r >= 220 && c.g >= 220 && c.b >= 220; }
