#pragma once
// The formations the order arrow would give the selected divisions if released now: the arrow shared
// among them as the order itself shares it, each division's formation fitted to its piece for its living
// soldiers at its current spacing. During deployment a formation with any corner outside its team's zone
// is red, since that order would be refused. Outlines go to the line renderer, slots become rings.
//
// An arrow without length has no direction and previews nothing.
#include <glm/vec2.hpp>

#include <span>
#include <vector>

#include "Engine/Rect.h"
#include "Engine/Segment.h"
#include "Engine/Types.h"
#include "Renderer/InstanceRecords.h"
#include "Renderer/Line.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"

inline constexpr u32 PREVIEW_COLOUR = 0xFFFFFFFFu;
inline constexpr u32 PREVIEW_OUTSIDE_ZONE_COLOUR = 0xFF0000FFu;
inline constexpr float PREVIEW_RING_RADIUS = 0.3f;
inline constexpr float PREVIEW_RING_INNER = 0.9f;

// What the preview needs of one selected division.
struct PreviewDivision {
    Formation formation;            // its current formation
    glm::vec2 center_of_mass{0.0f, 0.0f};
    i32 alive = 0;
    i32 team = 0;
};

// From the battle screen's copies of the selected divisions (anything with GetFormation,
// GetCenterOfMass, GetAliveCount and GetTeam).
template <class DivisionLike>
std::vector<PreviewDivision> PreviewDivisionsOf(const std::vector<DivisionLike>& divisions) {
    std::vector<PreviewDivision> out;
    out.reserve(divisions.size());
    for (const DivisionLike& d : divisions) out.push_back({d.GetFormation(), d.GetCenterOfMass(), d.GetAliveCount(), d.GetTeam()});
    return out;
}

struct OrderPreview {
    std::vector<Formation> formations;    // one per division, in selection order
    std::vector<u32> colours;             // of each formation
    std::vector<Line> lines;              // their edges at z 0
    std::vector<CircleInstance> rings;    // their slots, at most as many as the divisions' formation sizes together
};

// The battle screen passes the running arrow (DragArrow::GetArrow), PreviewDivisionsOf(m_selected_divs),
// FieldSimServer::GetDeploymentZones and m_show_deployment. `zones` are the deployment zones by team;
// while `deployment` is set every division's team must have one (a broken battle set-up aborts).
OrderPreview BuildOrderPreview(const Segment& arrow, std::span<const PreviewDivision> divisions, std::span<const Rect> zones, bool deployment);
