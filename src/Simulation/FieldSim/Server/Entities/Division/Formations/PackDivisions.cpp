#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/FrontOrder.h"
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

// The divisions' centres of mass turned about their mean by the angle from the mean of their front
// directions to `dir`, brought into (-90°, 90°]; unturned when their directions cancel out or are unknown.
std::vector<glm::vec2> TurnedWithTheFront(std::span<const PackItem> items, glm::vec2 dir) {
    std::vector<glm::vec2> turned;
    turned.reserve(items.size());
    glm::dvec2 facing(0.0), mean(0.0);
    for (const PackItem& item : items) {
        facing += glm::dvec2(item.front_direction);
        mean += glm::dvec2(item.center_of_mass);
    }
    mean /= double(items.size());
    double angle = std::atan2(facing.x * dir.y - facing.y * dir.x, facing.x * dir.x + facing.y * dir.y);
    if (!(facing.x != 0.0 || facing.y != 0.0) || !std::isfinite(angle)) angle = 0.0;
    const double half_turn = std::acos(-1.0);
    if (angle > half_turn / 2.0) angle -= half_turn;
    if (angle <= -half_turn / 2.0) angle += half_turn;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const PackItem& item : items) {
        const glm::dvec2 d = glm::dvec2(item.center_of_mass) - mean;
        turned.push_back(glm::vec2(mean + glm::dvec2(d.x * c - d.y * s, d.x * s + d.y * c)));
    }
    return turned;
}

double WayLength(glm::vec2 from, glm::vec2 to) {
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Swaps the places of two divisions whose ways cross until no two ways cross. Each swap strictly
// shortens the total length of the ways (uncrossing two crossing segments does, and a swap is made
// only when the sum of the two lengths, as computed, goes down), so no assignment comes back and the
// swapping ends. Ways that cross have a shorter uncrossed pair, so none is left crossing.
void UncrossWays(std::span<const PackItem> items, const std::vector<glm::vec2>& centres, std::vector<std::size_t>& place_of) {
    const std::size_t n = items.size();
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = i + 1; j < n; ++j) {
                const glm::vec2 pi = items[i].center_of_mass, pj = items[j].center_of_mass;
                const glm::vec2 qi = centres[place_of[i]], qj = centres[place_of[j]];
                if (!WaysCross(pi, qi, pj, qj)) continue;
                if (!(WayLength(pi, qj) + WayLength(pj, qi) < WayLength(pi, qi) + WayLength(pj, qj))) continue;
                std::swap(place_of[i], place_of[j]);
                swapped = true;
            }
        }
    }
}

// Pieces of the divisions' widths, end to end from `a` along `dir`, the divisions taken in `division_at`
// order; listed in the divisions' own order.
std::vector<Segment> LaidEndToEnd(glm::vec2 a, glm::vec2 dir, const std::vector<float>& width,
                                  const std::vector<std::size_t>& division_at) {
    std::vector<Segment> pieces(width.size());
    glm::vec2 start = a;
    for (const std::size_t division : division_at) {
        const glm::vec2 end = start + dir * width[division];
        pieces[division] = Segment(start, end);
        start = end;
    }
    return pieces;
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
    // Least squared distance puts the divisions in the order of their projections on the front, which
    // for a line of divisions turned by some angle is their order along their own line, unless the turn
    // is near a quarter turn: there the projections differ only by how deep each division stands, and
    // that order sends them through each other. So the divisions are first turned with the front, about
    // their mean position, by the least turn that takes their own fronts onto its line (at most a
    // quarter turn either way): a line of divisions keeps its order, or reverses it when the front
    // turns by more than a quarter, at every angle; a front along their own keeps the plain rule.
    const std::vector<glm::vec2> turned = TurnedWithTheFront(items, dir);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k) solver.AddCost(i, DistanceCost(turned[i], centres[k]));
    std::vector<std::pair<i32, i32>> places;
    solver.Solve(places);
    std::vector<std::size_t> place_of(n);
    for (const auto& [division, place] : places) place_of[std::size_t(division)] = std::size_t(place);
    UncrossWays(items, centres, place_of);

    std::vector<std::size_t> division_at(n);
    for (std::size_t i = 0; i < n; ++i) division_at[place_of[i]] = i;
    pieces = LaidEndToEnd(a, dir, width, division_at);

    // Laid at their own widths the pieces' middles are not the places' centres, and a way that missed
    // the others on the way to its place may cross one on the way to its piece.
    std::vector<glm::vec2> from(n), to(n);
    for (std::size_t i = 0; i < n; ++i) {
        from[i] = items[i].center_of_mass;
        to[i] = pieces[i].Midpoint();
    }
    if (AnyWaysCross(from, to)) pieces = LaidEndToEnd(a, dir, width, UncrossedOrder(a, dir, width, from, division_at));
    return pieces;
}
