#pragma once
// Where the armies deploy: horizontal bands stacked along y, army i in band i, each inset by 4 world
// units on every side.
#include <vector>

#include <glm/vec2.hpp>

#include "Engine/Rect.h"
#include "Engine/Types.h"
#include "Renderer/Line.h"

inline constexpr float DEPLOYMENT_ZONE_INSET = 4.0f;

// n bands over a field of width w and height h; none for n = 0.
std::vector<Rect> MakeDeploymentZones(u32 n, float w, float h);

// Where an army whose front is front_width wide starts, so that its front is centred in the zone.
glm::vec2 ArmyStartPosition(const Rect& zone, float front_width);

// The zone's four edges, corner to corner, at depth 0 in opaque white.
std::vector<Line> ZoneOutline(const Rect& zone);
