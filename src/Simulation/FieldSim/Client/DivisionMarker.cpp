/*
 * Builds a DivisionMarker from a formation, centre of mass, status, team and type. The Division
 * overload reads these from the division, and the integer overload casts the status and forwards
 * it.
 */
#include "Simulation/FieldSim/Client/DivisionMarker.h"

#include <algorithm>

#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"

DivisionMarker MakeDivisionMarker(const Formation& formation, glm::vec2 center_of_mass, DivisionStatus status, i32 team, i32 type) {
    DivisionMarker m;
    m.formation = formation;
    m.center = center_of_mass;
    // Only IDLE and MOVING count as calm; every other status gets the engaged colour.
    const bool calm = status == DivisionStatus::IDLE || status == DivisionStatus::MOVING;
    m.color = calm ? MARKER_CALM_COLOUR : MARKER_ENGAGED_COLOUR;
    m.team = team;
    // For example, a formation 40 wide and 12 deep gives max(6, 20) + 10 = 30.
    m.radius = std::max(formation.GetDepth() * 0.5f, formation.GetWidth() * 0.5f) + 10.0f;
    m.archers = type == DivisionType::ARCHERS;
    return m;
}

DivisionMarker DivisionMarkerOf(const Division& division) {
    return MakeDivisionMarker(division.GetFormation(), division.GetCenterOfMass(), division.GetAI().GetStatus(), division.GetTeam(),
                              division.GetType());
}

DivisionMarker MakeDivisionMarker(const Formation& formation, glm::vec2 center_of_mass, i32 status, i32 team, i32 type) {
    return MakeDivisionMarker(formation, center_of_mass, static_cast<DivisionStatus>(status), team, type);
}
