/*
 * Splits the field into equal horizontal bands, one per army, and derives each army's start point
 * and drawn outline from its band.
 */
#include "Simulation/FieldSim/Server/DeploymentZones.h"

std::vector<Rect> MakeDeploymentZones(u32 n, float w, float h)
{
    std::vector<Rect> zones;
    if (n == 0) return zones;
    const float band = h / static_cast<float>(n);
    const float inset = DEPLOYMENT_ZONE_INSET;
    for (u32 i = 0; i < n; ++i) {
        const float y = band * static_cast<float>(i);
        // With n = 2, w = 100 and h = 60, the bands are 30 high. Zone 0 spans x 4..96 and y 4..26;
        // zone 1 spans y 34..56.
        zones.push_back(Rect{inset, y + inset, w - inset, band * static_cast<float>(i + 1) - inset});
    }
    return zones;
}

glm::vec2 ArmyStartPosition(const Rect& zone, float front_width)
{
    // x is the left end of the front. For zone 0 above and a front 20 wide, the start is (40, 15).
    return {zone.x0 + zone.Width() * 0.5f - front_width * 0.5f, zone.y0 + zone.Height() * 0.5f};
}

std::vector<Line> ZoneOutline(const Rect& zone)
{
    constexpr u32 WHITE = 0xFFFFFFFFu;
    const auto corners = zone.Corners();
    std::vector<Line> lines;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo joins the last corner back to the first, which closes the outline.
        const glm::vec2 a = corners[i], b = corners[(i + 1) % corners.size()];
        lines.emplace_back(LineVertex{glm::vec3(a, 0.0f), WHITE}, LineVertex{glm::vec3(b, 0.0f), WHITE});
    }
    return lines;
}
