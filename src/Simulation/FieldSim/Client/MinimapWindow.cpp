/*
 * Draws the minimap as a fixed, untitled ImGui window in the display's bottom-right corner, sized
 * by MinimapSide from the deck rectangle of this frame. It returns where the window stood and
 * whether the wheel zoomed. An invisible button over the canvas catches hover and presses. Holding
 * the left button re-centres the camera through MinimapTransform::ToWorld. The division fronts,
 * the camera's view and the deployment zones go the other way through ToScreen, clipped to the
 * canvas.
 */
#include "Simulation/FieldSim/Client/MinimapWindow.h"

#include <imgui.h>

#include "Engine/Camera.h"
#include "Simulation/FieldSim/Client/BattleKeys.h"
#include "Simulation/FieldSim/Client/TeamColour.h"

namespace {

ImVec2 V(glm::vec2 p) { return ImVec2(p.x, p.y); }

}  // namespace

MinimapFrame DrawMinimap(Camera& camera, const MinimapScene& scene, const std::optional<Rect>& deck_this_frame) {
    MinimapFrame out;
    const ImGuiIO& io = ImGui::GetIO();
    const std::optional<float> side = MinimapSide(io.DisplaySize.x, deck_this_frame);
    // With no room, no window is begun and the frame reports no rectangle, so the caller's
    // m_minimap_rect becomes empty.
    if (!side) return out;

    // Pivot (1, 0) puts the window's top-right corner at the display's right edge, one side above
    // the bottom. A 1280×720 display with side 350 gives x 930–1280 and y 370–720.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x, io.DisplaySize.y - *side), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(*side, *side), ImGuiCond_Always);
    ImGui::Begin(MINIMAP_TITLE, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse);
    const ImVec2 pos = ImGui::GetWindowPos();
    out.window = Rect{pos.x, pos.y, pos.x + *side, pos.y + *side};

    const glm::vec2 pad{ImGui::GetStyle().WindowPadding.x, ImGui::GetStyle().WindowPadding.y};
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    // The canvas is the window less its padding on each side. It starts at the cursor position
    // that Begin leaves.
    const glm::vec2 canvas{*side - 2.0f * pad.x, *side - 2.0f * pad.y};
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRect(p0, ImVec2(p0.x + canvas.x, p0.y + canvas.y), IM_COL32_WHITE, 0.0f, 0, 1.0f);
    // A style whose padding eats the whole window leaves no canvas to press.
    const bool has_canvas = canvas.x > 0.0f && canvas.y > 0.0f;
    if (has_canvas) ImGui::InvisibleButton("canvas", V(canvas), ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    const bool hovered = has_canvas && ImGui::IsItemHovered();

    // With side 350 and padding 8, the map spans 350 - 32 = 318 pixels. A 3180-unit map then gives
    // a scale of 10 world units per pixel.
    const MinimapTransform map = MakeMinimapTransform({p0.x, p0.y}, pad, *side, scene.map_width);
    if (hovered) {
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) camera.CenterOn(map.ToWorld({io.MousePos.x, io.MousePos.y}));
        // Passes false for the captured-mouse test, because this window itself captures the mouse.
        // The hover check above already limits zooming to the canvas.
        out.zoomed = ZoomWithWheel(camera, io.MouseWheel, false);
    }

    // Clipping keeps markers, the view box and zones outside the map from spilling over the
    // window.
    draw->PushClipRect(p0, ImVec2(p0.x + canvas.x, p0.y + canvas.y), true);
    draw->AddRect(V(map.origin), ImVec2(map.origin.x + *side - 4.0f * pad.x, map.origin.y + *side - 4.0f * pad.y), MINIMAP_FRAME_COLOUR,
                  2.0f, 0, 1.0f);
    for (const DivisionMarker& m : scene.markers) {
        const Segment front = m.formation.GetSegment();
        // Each front is drawn as a segment of the formation's length, centred on the marker's
        // centre.
        const glm::vec2 half = front.Direction() * (front.Length() * 0.5f);
        draw->AddLine(V(map.ToScreen(m.center - half)), V(map.ToScreen(m.center + half)), TeamColour(m.team), 2.0f);
    }
    const glm::vec2 view_min{camera.GetPosition().x, camera.GetPosition().y};
    // The camera position is the view's minimum corner, so the box spans position to position plus
    // view size.
    draw->AddRect(V(map.ToScreen(view_min)), V(map.ToScreen(view_min + camera.GetViewSize())), IM_COL32_WHITE, 0.0f, 0, 1.0f);
    if (scene.show_zones) {
        for (const Rect& zone : scene.deployment_zones) {
            // Each zone is shrunk by 4 world units on every side before it is mapped.
            const glm::vec2 a{zone.x0 + MINIMAP_ZONE_INSET, zone.y0 + MINIMAP_ZONE_INSET};
            const glm::vec2 b{zone.x1 - MINIMAP_ZONE_INSET, zone.y1 - MINIMAP_ZONE_INSET};
            draw->AddRect(V(map.ToScreen(a)), V(map.ToScreen(b)), IM_COL32_WHITE, 0.0f, 0, 1.0f);
        }
    }
    draw->PopClipRect();
    ImGui::End();
    return out;
}
