/*
 * Builds the order preview. PackSegments shares the arrow among the selected divisions, and each
 * division's formation is rebuilt on its piece. A formation is coloured red when it leaves its
 * team's zone during deployment. Each formation's edges become lines and its slots become rings.
 * If anything cannot be computed, the preview stays empty.
 */
#include "Simulation/FieldSim/Client/OrderPreview.h"

#include <cmath>

#include "Engine/Assert.h"
#include "Simulation/FieldSim/Client/SceneInstances.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

namespace {

// A single corner outside the zone fails the whole formation.
bool InsideZone(const Formation& formation, const Rect& zone) {
    for (const glm::vec2& corner : formation.GetCorners())
        if (!zone.Contains(corner)) return false;
    return true;
}

}  // namespace

OrderPreview BuildOrderPreview(const Segment& arrow, std::span<const PreviewDivision> divisions, std::span<const Rect> zones, bool deployment) {
    OrderPreview preview;
    const float length = arrow.Length();
    // The negated comparison also rejects a NaN length.
    if (divisions.empty() || !(length > 0.0f) || !std::isfinite(length)) return preview;

    std::vector<PackItem> items;
    items.reserve(divisions.size());
    // Sums the current formation sizes; the ring loop below stops adding rings once that many
    // exist across all divisions.
    i64 rings = 0;
    for (const PreviewDivision& d : divisions) {
        items.push_back({d.formation.GetMaxWidth(), d.center_of_mass, d.formation.GetSegment().Direction()});
        rings += d.formation.GetSize();
    }
    const std::vector<Segment> fronts = PackSegments(arrow, items);
    // Fronts are paired with divisions by index, so any count mismatch leaves the preview empty.
    if (fronts.size() != divisions.size()) return preview;

    for (std::size_t i = 0; i < divisions.size(); ++i) {
        const PreviewDivision& d = divisions[i];
        // Keeps the packed front and the current separation, but sizes the formation for the
        // living soldiers only.
        const Formation formation(fronts[i], d.alive, d.formation.GetSeparation());
        u32 colour = PREVIEW_COLOUR;
        if (deployment) {
            QM_ASSERT(d.team >= 0 && static_cast<std::size_t>(d.team) < zones.size() && "More teams than Deployment zones");
            if (!InsideZone(formation, zones[static_cast<std::size_t>(d.team)])) colour = PREVIEW_OUTSIDE_ZONE_COLOUR;
        }
        AppendFormationEdges(preview.lines, formation, colour);
        for (const glm::vec2& slot : formation.GetSlotPositions()) {
            if (static_cast<i64>(preview.rings.size()) >= rings) break;
            preview.rings.push_back({{slot.x, slot.y, 0.0f}, PREVIEW_RING_RADIUS, PREVIEW_RING_INNER, colour});
        }
        preview.formations.push_back(formation);
        preview.colours.push_back(colour);
    }
    return preview;
}
