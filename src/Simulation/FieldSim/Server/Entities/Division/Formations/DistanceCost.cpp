/*
 * Prices pairing a point with another by the float squared distance times 1000, truncated, and
 * lays those prices out as a square matrix padded with zero-cost rows or columns.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"

#include <algorithm>

i64 DistanceCost(glm::vec2 from, glm::vec2 to) {
    const float dx = from.x - to.x;
    const float dy = from.y - to.y;
    const float cost = (dx * dx + dy * dy) * 1000.0f;
    // Also false for NaN: a NaN or infinite cost would make the integer conversion undefined.
    if (!(cost < static_cast<float>(MAX_DISTANCE_COST))) return MAX_DISTANCE_COST;
    return static_cast<i64>(cost);
}

std::vector<i64> DistanceCostMatrix(std::span<const glm::vec2> from, std::span<const glm::vec2> to) {
    // Example: 3 from and 5 to give n = 5, and rows 3 and 4 stay all zeros.
    const std::size_t n = std::max(from.size(), to.size());
    std::vector<i64> costs(n * n, 0);
    for (std::size_t r = 0; r < from.size(); ++r) {
        i64* row = costs.data() + r * n;
        for (std::size_t c = 0; c < to.size(); ++c) row[c] = DistanceCost(from[r], to[c]);
    }
    return costs;
}
