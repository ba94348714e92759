#pragma once
// The battle screen's own scene layers as instance records, built by plain functions so they can be
// checked without a GPU: the green rings under the selected soldiers and the division markers. The
// battle screen uploads them into its instance buffers and queues the lines on its line renderer.
#include <glm/vec3.hpp>

#include <span>
#include <vector>

#include "Renderer/InstanceRecords.h"
#include "Renderer/Line.h"
#include "Simulation/FieldSim/Client/DivisionMarker.h"

inline constexpr u32 SELECTED_RING_COLOUR = 0xFF00FF00u;
inline constexpr float SELECTED_RING_RADIUS = 0.3f;
inline constexpr float SELECTED_RING_INNER = 0.9f;
inline constexpr u32 ARCHER_RING_COLOUR = 0xFF0000FFu;
inline constexpr float ARCHER_RING_INNER = 0.99f;
inline constexpr float MARKER_ARROW_WIDTH = 4.0f;
inline constexpr float MARKER_ARROW_BANDED = 1.0f;

// One ring per position, at the position (its z included); the battle screen passes m_selected_positions.
std::vector<CircleInstance> SelectedRings(std::span<const glm::vec3> positions);

struct MarkerBatch {
    std::vector<Line> lines;               // each formation's four edges, z 0, in the team's colour
    std::vector<ArrowInstance> arrows;     // centre of mass to the front's midpoint
    std::vector<CircleInstance> circles;   // a ring around each archer division
};

// The battle screen passes m_markers while m_show_markers is set: lines to its line renderer, arrows and
// circles to its instance buffers.
MarkerBatch BuildMarkerBatch(std::span<const DivisionMarker> markers);

// The four edges of a formation as lines at z 0.
void AppendFormationEdges(std::vector<Line>& lines, const Formation& formation, u32 colour);
