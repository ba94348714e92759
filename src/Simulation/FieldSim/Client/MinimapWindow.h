#pragma once
// The minimap window "Canvas": the map's frame, each division's front in its team's colour, the
// camera's view and, during deployment, the deployment zones. Holding the left button on it moves the
// view there; the wheel over it zooms like the wheel over the field.
#include <optional>
#include <span>

#include "Engine/Rect.h"
#include "Simulation/FieldSim/Client/DivisionMarker.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"

class Camera;

inline constexpr u32 MINIMAP_FRAME_COLOUR = 0xFF32FFFFu;  // RGB (255, 255, 50)
inline constexpr float MINIMAP_ZONE_INSET = 4.0f;         // world units

// What the battle screen shows on the minimap.
struct MinimapScene {
    std::span<const DivisionMarker> markers;   // m_markers
    std::span<const Rect> deployment_zones;    // FieldSimServer::GetDeploymentZones
    bool show_zones = false;                   // m_show_deployment
    float map_width = 0.0f;                    // m_map_width, world units
};

struct MinimapFrame {
    std::optional<Rect> window;  // where it was drawn; none when there was no room
    bool zoomed = false;         // the wheel zoomed the camera: the ambience volume follows
};

// Draws the minimap for this frame, right of the deck drawn in this frame (DeckFrame::window of this
// frame's DrawDivisionDeck; none: no deck). When MinimapFrame::zoomed, the battle screen sets the
// ambience volume for the new view.
MinimapFrame DrawMinimap(Camera& camera, const MinimapScene& scene, const std::optional<Rect>& deck_this_frame);
