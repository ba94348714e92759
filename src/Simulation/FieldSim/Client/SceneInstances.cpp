/*
 * Turns selected positions and division markers into instance records and lines for the renderer.
 * Marker outlines use AppendFormationEdges, the same helper the order preview uses.
 */
#include "Simulation/FieldSim/Client/SceneInstances.h"

#include "Simulation/FieldSim/Client/TeamColour.h"

std::vector<CircleInstance> SelectedRings(std::span<const glm::vec3> positions) {
    std::vector<CircleInstance> rings;
    rings.reserve(positions.size());
    for (const glm::vec3& p : positions) rings.push_back({p, SELECTED_RING_RADIUS, SELECTED_RING_INNER, SELECTED_RING_COLOUR});
    return rings;
}

void AppendFormationEdges(std::vector<Line>& lines, const Formation& formation, u32 colour) {
    for (const Segment& edge : formation.GetEdges())
        lines.emplace_back(LineVertex{{edge.a.x, edge.a.y, 0.0f}, colour}, LineVertex{{edge.b.x, edge.b.y, 0.0f}, colour});
}

MarkerBatch BuildMarkerBatch(std::span<const DivisionMarker> markers) {
    MarkerBatch batch;
    for (const DivisionMarker& m : markers) {
        AppendFormationEdges(batch.lines, m.formation, TeamColour(m.team));
        const glm::vec2 front = m.formation.GetSegment().Midpoint();
        // Each marker arrow runs from the marker's centre to the midpoint of its formation's front
        // segment. It is coloured with the marker's own colour, while the edges take the team
        // colour.
        batch.arrows.push_back({{m.center.x, m.center.y, 0.0f}, {front.x, front.y, 0.0f}, MARKER_ARROW_WIDTH, MARKER_ARROW_BANDED, m.color});
        if (m.archers) batch.circles.push_back({{m.center.x, m.center.y, 0.0f}, m.radius, ARCHER_RING_INNER, ARCHER_RING_COLOUR});
    }
    return batch;
}
