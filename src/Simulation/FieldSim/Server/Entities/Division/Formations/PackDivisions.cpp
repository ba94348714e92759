#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

void CheckPackInputs(std::size_t divisions, std::size_t ids) {
    if (divisions != ids) {
        std::fprintf(stderr, "Assertion failed: divisions.size() == ids.size() (%s:%d)\n", __FILE__, __LINE__);
        std::abort();
    }
}

namespace {

// Equal shares, capped at each item's one-rank width, with the capped items' leftovers shared again
// among the rest.
std::vector<float> ShareWidths(float length, std::span<const PackItem> items) {
    const std::size_t n = items.size();
    std::vector<float> width(n, 0.0f);
    std::vector<bool> capped(n, false);
    float share = length / float(n);
    std::size_t capped_count = 0;
    float capped_sum = 0.0f;
    for (;;) {
        float open_sum = 0.0f;
        std::size_t newly_capped = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (capped[i]) continue;
            const float cap = items[i].max_width;
            if (width[i] + share > cap) {
                width[i] = cap;
                capped[i] = true;
                ++capped_count;
                ++newly_capped;
                capped_sum += cap;
            } else {
                width[i] += share;
                open_sum += width[i];
            }
        }
        if (capped_count < 1 || capped_count >= n) break;
        const float rest = length - (open_sum + capped_sum);
        share = rest / float(n - capped_count);
        if (!(rest > 0.0f)) break;
        // A pass that caps nobody hands out all that was left, bar rounding; a rest below one ulp would
        // otherwise be offered forever without changing any width.
        if (newly_capped == 0) break;
    }
    return width;
}

}  // namespace

std::vector<Segment> PackSegments(const Segment& front, std::span<const PackItem> items) {
    std::vector<Segment> pieces;
    const float length_squared = front.LengthSquared();
    if (length_squared == 0.0f || !std::isfinite(length_squared) || items.empty()) return pieces;
    const float length = front.Length();
    const glm::vec2 dir = front.Direction();
    const glm::vec2 a = front.a;
    const std::size_t n = items.size();

    const std::vector<float> width = ShareWidths(length, items);

    const float step = length / float(n);
    HungarianSolver solver(n, n);
    std::vector<glm::vec2> centres(n);
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 from = a + dir * (float(k) * step);
        const glm::vec2 to = a + dir * (float(k + 1) * step);
        centres[k] = (from + to) * 0.5f;
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) solver.AddCost(i, DistanceCost(items[i].center_of_mass, centres[k]));
    std::vector<std::pair<i32, i32>> places;
    solver.Solve(places);

    pieces.resize(n);
    glm::vec2 start = a;
    for (const auto& [division, place] : places) {
        const glm::vec2 end = start + dir * width[division];
        pieces[division] = Segment(start, end);
        start = end;
    }
    return pieces;
}
