/*
 * Prints the camera's position, centre, view size and window size in a collapsing section of the
 * debug window, and resizes the view so one world unit covers 16 pixels. CameraSectionSize
 * measures the section from the same format strings the section prints, so the window's opening
 * size fits that text.
 */
#include "Simulation/FieldSim/Client/CameraDebug.h"

#include <imgui.h>

#include <iterator>

#include "Engine/Camera.h"
#include "Engine/GuiUtils.h"

namespace {

// The section's lines, in order, each printed with its numbers.
enum CameraLine { LINE_POS, LINE_CENTER, LINE_SIZE, LINE_SIZE_PX, LINE_WINDOW_SIZE, LINE_ASPECT_RATIO };
constexpr const char* CAMERA_LINES[] = {
    "pos         : {%f, %f, %f}",  "center      : {%f, %f}",      "size        : {w: %f, h: %f}",
    "size px     : {w: %f, h: %f}", "window size : {w: %f, h: %f}", "aspect ratio: {window: %f, camera: %f}",
};

}  // namespace

void PixelPerfect(Camera& camera) {
    const glm::vec2 centre = camera.GetCenter();
    // The centre is read before the resize and restored after it, so the view changes size around
    // the same point: a 1280 × 720 viewport gives an 80 × 45 view.
    camera.SetViewSize(camera.GetViewport() * PIXEL_PERFECT_UNITS_PER_PIXEL);
    camera.CenterOn(centre);
}

void DrawCameraSection(Camera& camera) {
    if (!ImGui::CollapsingHeader("Camera")) return;
    const glm::vec3 pos = camera.GetPosition();
    const glm::vec2 centre = camera.GetCenter();
    const glm::vec2 view = camera.GetViewSize();
    const glm::vec2 viewport = camera.GetViewport();
    ImGui::Text(CAMERA_LINES[LINE_POS], pos.x, pos.y, pos.z);
    ImGui::Text(CAMERA_LINES[LINE_CENTER], centre.x, centre.y);
    ImGui::Text(CAMERA_LINES[LINE_SIZE], view.x, view.y);
    // This is the view's size in pixels at the pixel-perfect scale of 16 per unit, not at the
    // current zoom.
    ImGui::Text(CAMERA_LINES[LINE_SIZE_PX], view.x * 16.0f, view.y * 16.0f);
    ImGui::Text(CAMERA_LINES[LINE_WINDOW_SIZE], viewport.x, viewport.y);
    ImGui::Text(CAMERA_LINES[LINE_ASPECT_RATIO], viewport.x / viewport.y, view.x / view.y);
    if (ImGui::Button("Pixel perfect")) PixelPerfect(camera);
}

glm::vec2 CameraSectionSize() {
    // There is one text line per format string, and the height adds the button's frame below them.
    const float lines = static_cast<float>(std::size(CAMERA_LINES));
    return {WidestFloatLine(CAMERA_LINES, -1000.0f), lines * ImGui::GetTextLineHeightWithSpacing() + ImGui::GetFrameHeight()};
}
