#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

// The map sends a walker at p to A (p − mean_from) + mean_to, with A the symmetric positive matrix
// that turns the spread (covariance) of `from` into that of `to`:
//   A = S^-1/2 (S^1/2 T S^1/2)^1/2 S^-1/2,  S, T the covariances of `from` and `to`.
// It is the gradient of the convex φ(p) = ½ pᵀAp + bᵀp, and since |p − q|² = |p|² + |q|² − 2 p·q and
// p·q ≤ φ(p) + φ*(q), the price 1000 (|q|² − 2 φ*(q)) of place q leaves every reduced cost at least
// what the walker's own term makes it, equal where q is the walker's image: the places near a walker's
// image are its cheapest. φ*(q) = ½ (q − b)ᵀ A⁻¹ (q − b), b = mean_to − A mean_from.

namespace {

// A symmetric 2 × 2 matrix [[a, b], [b, d]].
struct Sym2 {
    double a, b, d;
};

double Det(Sym2 m) { return m.a * m.d - m.b * m.b; }

// The positive square root of a positive semi-definite matrix.
Sym2 Sqrt(Sym2 m) {
    const double s = std::sqrt(std::max(Det(m), 0.0));
    const double t = std::sqrt(m.a + m.d + 2.0 * s);
    return {(m.a + s) / t, m.b / t, (m.d + s) / t};
}

Sym2 Inverse(Sym2 m) {
    const double det = Det(m);
    return {m.d / det, -m.b / det, m.a / det};
}

// x y x, symmetric again for symmetric x and y.
Sym2 Sandwich(Sym2 x, Sym2 y) {
    const double p = x.a * y.a + x.b * y.b, q = x.a * y.b + x.b * y.d;
    const double r = x.b * y.a + x.d * y.b, t = x.b * y.b + x.d * y.d;
    return {p * x.a + q * x.b, p * x.b + q * x.d, r * x.b + t * x.d};
}

struct Spread {
    glm::dvec2 mean{0.0, 0.0};
    Sym2 cov{0.0, 0.0, 0.0};
};

Spread SpreadOf(std::span<const glm::vec2> points) {
    Spread s;
    for (const glm::vec2 p : points) s.mean += glm::dvec2(p);
    s.mean /= static_cast<double>(points.size());
    for (const glm::vec2 p : points) {
        const glm::dvec2 d = glm::dvec2(p) - s.mean;
        s.cov.a += d.x * d.x;
        s.cov.b += d.x * d.y;
        s.cov.d += d.y * d.y;
    }
    const double n = static_cast<double>(points.size());
    s.cov = {s.cov.a / n, s.cov.b / n, s.cov.d / n};
    return s;
}

}  // namespace

std::vector<i64> StartPrices(std::span<const glm::vec2> from, std::span<const glm::vec2> to) {
    if (from.size() != to.size() || from.size() < 2) return {};
    const auto finite = [](glm::vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!std::all_of(from.begin(), from.end(), finite) || !std::all_of(to.begin(), to.end(), finite)) return {};

    Spread f = SpreadOf(from);
    Spread t = SpreadOf(to);
    // A line of places, or walkers on one spot, has no spread across: a little everywhere keeps A
    // invertible. Only a trace of it: a rank's slight unevenness across is what sorts it into a file,
    // and the map of walkers on one spot must send them all onto it for the prices to be each
    // place's own cost; a larger floor spoils both.
    const double floor = 1e-12 * std::max(f.cov.a + f.cov.d, t.cov.a + t.cov.d) + 1e-12;
    f.cov.a += floor;
    f.cov.d += floor;
    t.cov.a += floor;
    t.cov.d += floor;
    const Sym2 root = Sqrt(f.cov);
    const Sym2 inverse_root = Inverse(root);
    const Sym2 a_inverse = Inverse(Sandwich(inverse_root, Sqrt(Sandwich(root, t.cov))));

    // With q' = q − mean_to: |q|² − 2φ*(q) = |q|² − q'ᵀA⁻¹q' − 2 q'·mean_from, up to one constant.
    std::vector<i64> prices;
    prices.reserve(to.size());
    for (const glm::vec2 q : to) {
        const glm::dvec2 d = glm::dvec2(q) - t.mean;
        const double quadratic = d.x * (a_inverse.a * d.x + a_inverse.b * d.y) + d.y * (a_inverse.b * d.x + a_inverse.d * d.y);
        const double price = 1000.0 * (glm::dot(d, d) + 2.0 * glm::dot(d, t.mean) - quadratic - 2.0 * glm::dot(d, f.mean));
        // Far out of the i64 range only for positions no battle has; no warm start then.
        if (!(std::abs(price) < 1e15)) return {};
        prices.push_back(static_cast<i64>(std::llround(price)));
    }
    return prices;
}
