#include "Simulation/FieldSim/Client/DivisionMarker.h"

#include <algorithm>

DivisionMarker MakeDivisionMarker(const Formation& formation, glm::vec2 center_of_mass, i32 status, i32 team, i32 type) {
    DivisionMarker m;
    m.formation = formation;
    m.center = center_of_mass;
    m.color = (status == MARKER_STATUS_IDLE || status == MARKER_STATUS_MOVING) ? MARKER_CALM_COLOUR : MARKER_ENGAGED_COLOUR;
    m.team = team;
    m.radius = std::max(formation.GetDepth() * 0.5f, formation.GetWidth() * 0.5f) + 10.0f;
    m.archers = type == MARKER_TYPE_ARCHERS;
    return m;
}
