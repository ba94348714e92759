#pragma once
// Pictures of what the last frame drew (the back buffer, before the next swap presents it), and the
// checks a person makes on them: is this colour there, near that point; did the picture change.
#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Rect.h"

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows from the top

    bool Empty() const { return width <= 0 || height <= 0; }
    Rgb At(int x, int y) const;
};

// The window's back buffer as a picture.
Picture CapturePicture(int width, int height);
// Writes it as a PNG; the error text, or "" when saved.
std::string SavePng(const Picture& picture, const std::string& path);

// True when a pixel within `radius` pixels (a square) of `at` passes `match`.
bool AnyNear(const Picture& picture, glm::vec2 at, int radius, const std::function<bool(Rgb)>& match);
// The share of `points` that AnyNear finds a match for; points outside the picture are left out.
// None inside gives 0.
float ShareNear(const Picture& picture, const std::vector<glm::vec2>& points, int radius, const std::function<bool(Rgb)>& match);
// The share of the pixels of `region` (window pixels) whose colour differs between the two pictures by
// more than `tolerance` in some channel.
float DifferingShare(const Picture& a, const Picture& b, const Rect& region, int tolerance);

// Colours as the game draws them, with room for blending at the edges.
bool IsPureGreen(Rgb c);  // the selection rings and team 0
bool IsPureRed(Rgb c);    // team 1
bool IsWhite(Rgb c);      // the order preview
