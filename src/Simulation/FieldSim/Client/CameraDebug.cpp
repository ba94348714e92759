#include "Simulation/FieldSim/Client/CameraDebug.h"

#include <imgui.h>

#include "Engine/Camera.h"

void PixelPerfect(Camera& camera) {
    const glm::vec2 centre = camera.GetCenter();
    camera.SetViewSize(camera.GetViewport() * PIXEL_PERFECT_UNITS_PER_PIXEL);
    camera.CenterOn(centre);
}

void DrawCameraSection(Camera& camera) {
    if (!ImGui::CollapsingHeader("Camera")) return;
    const glm::vec3 pos = camera.GetPosition();
    const glm::vec2 centre = camera.GetCenter();
    const glm::vec2 view = camera.GetViewSize();
    const glm::vec2 viewport = camera.GetViewport();
    ImGui::Text("pos         : {%f, %f, %f}", pos.x, pos.y, pos.z);
    ImGui::Text("center      : {%f, %f}", centre.x, centre.y);
    ImGui::Text("size        : {w: %f, h: %f}", view.x, view.y);
    ImGui::Text("size px     : {w: %f, h: %f}", view.x * 16.0f, view.y * 16.0f);
    ImGui::Text("window size : {w: %f, h: %f}", viewport.x, viewport.y);
    ImGui::Text("aspect ratio: {window: %f, camera: %f}", viewport.x / viewport.y, view.x / view.y);
    if (ImGui::Button("Pixel perfect")) PixelPerfect(camera);
}
