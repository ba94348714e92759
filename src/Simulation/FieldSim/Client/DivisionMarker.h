#pragma once
// What the battle screen shows of one living division while Space is held, and on the minimap: its
// formation, an arrow from its centre of mass to its front (white while idle or moving, red while it
// engages or fights), a red ring around archers, all in the team's colour where it has one. Rebuilt
// after every tick from the registry.
#include <glm/vec2.hpp>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Division/AI/DivisionStatus.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

class Division;

inline constexpr u32 MARKER_CALM_COLOUR = 0xFFFFFFFFu;     // idle or moving
inline constexpr u32 MARKER_ENGAGED_COLOUR = 0xFF0000FFu;  // engaging or fighting

struct DivisionMarker {
    Formation formation;
    glm::vec2 center{0.0f, 0.0f};  // centre of mass
    u32 color = MARKER_CALM_COLOUR;
    i32 team = 0;
    float radius = 0.0f;           // of the archers' ring: half the larger of width and depth, plus 10
    bool archers = false;
};

// `type` is a DivisionType.
DivisionMarker MakeDivisionMarker(const Formation& formation, glm::vec2 center_of_mass, DivisionStatus status, i32 team, i32 type);
// The same with the status as its number (DivisionAI::GetStatus cast to an integer).
DivisionMarker MakeDivisionMarker(const Formation& formation, glm::vec2 center_of_mass, i32 status, i32 team, i32 type);
DivisionMarker DivisionMarkerOf(const Division& division);
