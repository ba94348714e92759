/*
 * Works out the screen rectangles of the windows shown as a battle opens, using the same layout
 * functions that place those windows. OpeningWindowRects collects up to three rectangles in a
 * fixed order: deployment, then deck, then minimap.
 */
#include "Simulation/FieldSim/Client/OpeningWindows.h"

#include <imgui.h>

#include <optional>

#include "Simulation/FieldSim/Client/DeckLayout.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"

float DeploymentWindowWidth() {
    const ImGuiStyle& style = ImGui::GetStyle();
    return ImGui::CalcTextSize(DEPLOYMENT_TITLE).x + style.WindowBorderSize + 2.0f * style.FramePadding.x;
}

Rect DeploymentWindowRect(glm::vec2 display, float width) {
    const glm::vec2 centre{display.x * 0.5f, display.y * 0.15f};
    return {centre.x - width * 0.5f, centre.y - DEPLOYMENT_WINDOW_HEIGHT * 0.5f, centre.x + width * 0.5f, centre.y + DEPLOYMENT_WINDOW_HEIGHT * 0.5f};
}

std::vector<Rect> OpeningWindowRects(glm::vec2 display, float deployment_width, i32 cards, glm::vec2 window_padding, float scrollbar_size) {
    std::vector<Rect> out;
    if (deployment_width > 0.0f) out.push_back(DeploymentWindowRect(display, deployment_width));
    std::optional<Rect> deck;
    if (cards > 0) {
        const DeckLayout layout = ComputeDeckLayout(cards, display, window_padding, scrollbar_size);
        // The deck layout gives a centre and a size, so each corner is the centre plus or minus
        // half the size; for example, a centre at (640, 650) with a size of (400, 100) spans 440
        // to 840 and 600 to 700.
        const glm::vec2 min = layout.position - layout.size * 0.5f, max = layout.position + layout.size * 0.5f;
        deck = Rect{min.x, min.y, max.x, max.y};
        out.push_back(*deck);
    }
    // The deck rectangle, or none when there are no cards, lets MinimapSide decide the minimap's
    // side; the minimap is then a square anchored to the display's bottom-right corner.
    if (const std::optional<float> side = MinimapSide(display.x, deck)) out.push_back({display.x - *side, display.y - *side, display.x, display.y});
    return out;
}
