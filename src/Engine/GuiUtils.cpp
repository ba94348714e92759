/*
 * Small GUI layout helpers: button alignment, window placement and first-use size, widget widths,
 * a drag that rejects non-finite input, and drag tracking in world space. The press positions they
 * read come from io.MouseClickedPos.
 */
#include "Engine/GuiUtils.h"

#include <glm/common.hpp>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Engine/Camera.h"

bool AlignedButton(const char* label, float align) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float width = ImGui::CalcTextSize(label).x + style.FramePadding.x * 2.0f;
    // align 0 is left, 0.5 centred, 1 right. A button wider than the space left stays at the
    // cursor.
    const float offset = (ImGui::GetContentRegionAvail().x - width) * align;
    if (offset > 0.0f) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
    return ImGui::Button(label);
}

void CenterNextWindow() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Pivot 0.5 centres the window on the display, and Always re-applies it every frame.
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
}

void FirstUseWindowSize(glm::vec2 content) {
    const glm::vec2 size = FirstUseWindowExtent(content);
    ImGui::SetNextWindowSize(ImVec2(size.x, size.y), ImGuiCond_FirstUseEver);
}

glm::vec2 FirstUseWindowExtent(glm::vec2 content) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // A new window opens 60 pixels in from the display's top-left corner; it stays as far from the
    // other edges, so all of it shows, and on a small display its scrollbar reaches the rest.
    constexpr float DEFAULT_OFFSET = 60.0f;
    const float title_bar = ImGui::GetFontSize() + style.FramePadding.y * 2.0f;
    float width = std::ceil(content.x + style.WindowPadding.x * 2.0f + style.ScrollbarSize);
    // Example: content 1000 wide on an 800-pixel display is limited to 680, then raised to the
    // minimum window width if that is larger.
    width = std::max(style.WindowMinSize.x, std::min(width, display.x - 2.0f * DEFAULT_OFFSET));
    float height = 0.0f;
    // Height 0 leaves the height to the GUI's auto-fit.
    if (content.y > 0.0f) {
        height = std::ceil(content.y + style.WindowPadding.y * 2.0f + title_bar);
        height = std::max(style.WindowMinSize.y, std::min(height, display.y - 2.0f * DEFAULT_OFFSET));
    }
    return {width, height};
}

glm::vec2 KeptOnDisplay(glm::vec2 pos, glm::vec2 size, glm::vec2 display) {
    // Example: pos (700, 10), size (200, 100), display (800, 600) gives (600, 10). A window larger
    // than the display is pinned at 0.
    return glm::max(glm::min(pos, display - size), glm::vec2(0.0f, 0.0f));
}

float WidestFloatLine(std::span<const char* const> formats, float sample) {
    float widest = 0.0f;
    const double v = sample;
    for (const char* format : formats) {
        char line[256];
        // The sample is passed three times, so a format may hold up to three float conversions.
        std::snprintf(line, sizeof(line), format, v, v, v);
        widest = std::max(widest, ImGui::CalcTextSize(line).x);
    }
    return widest;
}

float LabelledWidgetWidth(const char* label) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Outside the content: the padding on both sides and the scrollbar.
    const float frame = style.WindowPadding.x * 2.0f + style.ScrollbarSize;
    // Solves for a window whose default item width, 0.65 of it, leaves the label room in the
    // remaining 0.35. Example: frame 30, spacing 4, label 70 gives 104 / 0.35 ≈ 297.1, then 298 +
    // 1 - 30 = 269.
    const float window = (frame + style.ItemInnerSpacing.x + ImGui::CalcTextSize(label, nullptr, true).x) / (1.0f - 0.65f);
    return std::ceil(window) + 1.0f - frame;
}

bool DragFinite(const char* label, float* values, int count, float speed, float min, float max, const char* format) {
    std::array<float, 4> edited{};
    count = std::clamp(count, 1, static_cast<int>(edited.size()));
    // Edits a local copy, so a non-finite value never reaches the caller's array. The old value is
    // kept instead, and out-of-range values are clamped when min < max.
    std::copy_n(values, count, edited.begin());
    // One value keeps the plain drag, the same widget (and GUI id) as the GUI's own single-float drag.
    const bool dragged = count == 1 ? ImGui::DragScalar(label, ImGuiDataType_Float, edited.data(), speed, &min, &max, format)
                                    : ImGui::DragScalarN(label, ImGuiDataType_Float, edited.data(), count, speed, &min, &max, format);
    if (!dragged) return false;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        float v = edited[static_cast<size_t>(i)];
        if (!std::isfinite(v)) continue;
        if (min < max) v = std::clamp(v, min, max);
        if (v != values[i]) {
            values[i] = v;
            changed = true;
        }
    }
    return changed;
}

glm::vec2 PressWorldPosition(const Camera& camera, int button) {
    const ImVec2 press = ImGui::GetIO().MouseClickedPos[button];
    return camera.ScreenToWorld(static_cast<i64>(press.x), static_cast<i64>(press.y));
}

glm::vec2 MouseDragTracker::Update(glm::vec2 world_position, glm::vec2 press_world_position, int button) {
    // A drag only starts on a click the GUI did not take. It starts from the world point under the
    // press, not under the current pointer.
    if (!ImGui::GetIO().WantCaptureMouse && ImGui::IsMouseClicked(button, false)) {
        m_drag_start = press_world_position;
        m_dragging = true;
    }
    if (ImGui::IsMouseReleased(ImGuiMouseButton_Middle)) {
        m_dragging = false;
        return {0.0f, 0.0f};
    }
    if (m_dragging && ImGui::IsMouseDragging(ImGuiMouseButton_Middle)) return m_drag_start - world_position;
    return {0.0f, 0.0f};
}
