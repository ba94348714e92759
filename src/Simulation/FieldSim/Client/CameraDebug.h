#pragma once
// The debug menu's "Camera" section: where the camera is, how much it shows, and "Pixel perfect",
// which sets 16 pixels per world unit around the same centre.
#include <glm/vec2.hpp>

class Camera;

inline constexpr float PIXEL_PERFECT_UNITS_PER_PIXEL = 0.0625f;

// View size = viewport size × 0.0625, centre kept.
void PixelPerfect(Camera& camera);

// The collapsing header "Camera" with its lines and the "Pixel perfect" button, inside the debug window.
void DrawCameraSection(Camera& camera);

// The room the open section takes below its header: as wide as its widest line for numbers as wide as
// "-1000.000000" (the camera anywhere on a battlefield a thousand units a side, or zoomed out over all
// of it), as tall as its lines and its button.
glm::vec2 CameraSectionSize();
