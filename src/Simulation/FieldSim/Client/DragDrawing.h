#pragma once
// How the running drags look: the selection box and the order arrow's facing marker, drawn on a GUI
// draw list (the battle screen passes the foreground one, above every window).
#include <glm/vec2.hpp>

#include <array>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Client/DragSelect.h"

class Camera;
struct ImDrawList;

// Selection box colour, RGB (0, 130, 216): an opaque outline over a fill of alpha 50; both pass through
// the GUI's colour conversion, so the style's global alpha applies.
inline constexpr u32 SELECTION_BOX_OUTLINE = 0xFFD88200u;
inline constexpr u32 SELECTION_BOX_FILL = 0x32D88200u;

void DrawSelectionBox(ImDrawList* draw, const ScreenBox& box);
// A white triangle at the screen points of the marker's world corners.
void DrawFacingMarker(ImDrawList* draw, const Camera& camera, const std::array<glm::vec2, 3>& marker);
