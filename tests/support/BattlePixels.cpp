/*
 * Finds the whole screen pixel where the battle view draws a world point: on the field through the
 * client's camera, on the minimap through a transform rebuilt from the minimap's rectangle in the
 * last frame.
 */
#include "support/BattlePixels.h"

#include <glm/common.hpp>
#include <imgui.h>

#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"

glm::vec2 FieldPixel(const FieldSimClient& battle, glm::vec2 world) { return glm::round(battle.GetCamera().WorldToScreen(world)); }

std::optional<glm::vec2> MinimapPixel(const FieldSimClient& battle, glm::vec2 world) {
    const std::optional<Rect> canvas = battle.GetMinimapRect();
    if (!canvas) return std::nullopt;
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    // The transform takes the canvas corner moved in by the GUI's window padding, the padding
    // itself, the canvas width and the map's width, so it has to be rebuilt whenever the style or
    // map changes.
    const MinimapTransform map = MakeMinimapTransform({canvas->x0 + pad.x, canvas->y0 + pad.y}, {pad.x, pad.y}, canvas->Width(),
                                                      static_cast<float>(battle.GetServer().GetMap().GetSize().width));
    return glm::round(map.ToScreen(world));
}
