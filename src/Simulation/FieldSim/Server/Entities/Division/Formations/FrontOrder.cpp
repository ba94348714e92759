#include "Simulation/FieldSim/Server/Entities/Division/Formations/FrontOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

bool WaysCross(glm::vec2 p, glm::vec2 q, glm::vec2 r, glm::vec2 s) {
    // In double, where the products of float differences are (nearly always) exact.
    auto side = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        const double turn = (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
        return (turn > 0.0) - (turn < 0.0);
    };
    return side(p, q, r) * side(p, q, s) < 0 && side(r, s, p) * side(r, s, q) < 0;
}

bool AnyWaysCross(std::span<const glm::vec2> from, std::span<const glm::vec2> to) {
    for (std::size_t i = 0; i < from.size(); ++i)
        for (std::size_t j = i + 1; j < from.size(); ++j)
            if (WaysCross(from[i], to[i], from[j], to[j])) return true;
    return false;
}

namespace {

constexpr double BEYOND = std::numeric_limits<double>::infinity();

// Divides a group around the division standing farthest off the front, as FrontOrder.h explains.
class FrontOrderer {
public:
    FrontOrderer(glm::vec2 start, glm::vec2 dir, std::span<const float> widths, std::span<const glm::vec2> centres,
                 std::span<const std::size_t> preferred)
        : m_widths(widths), m_along(centres.size()), m_off(centres.size()), m_rank(centres.size()) {
        for (std::size_t i = 0; i < centres.size(); ++i) {
            const double dx = double(centres[i].x) - start.x, dy = double(centres[i].y) - start.y;
            m_along[i] = dx * dir.x + dy * dir.y;
            m_off[i] = std::abs(dx * dir.y - dy * dir.x);
        }
        for (std::size_t r = 0; r < preferred.size(); ++r) m_rank[preferred[r]] = r;
    }

    // Appends the group's divisions, in their order along the front from `from` (the distance along it).
    void Order(std::vector<std::size_t> group, double from, std::vector<std::size_t>& out) const {
        if (group.empty()) return;
        std::sort(group.begin(), group.end(), [&](std::size_t l, std::size_t r) { return m_rank[l] < m_rank[r]; });
        std::size_t far = group[0];
        for (const std::size_t i : group)
            if (m_off[i] > m_off[far]) far = i;
        if (!(m_off[far] > 0.0)) {  // all on the front's line: no two ways can cross
            out.insert(out.end(), group.begin(), group.end());
            return;
        }

        std::vector<std::tuple<double, std::size_t, std::size_t>> others;  // (c(i), rank, i)
        std::size_t preferred_before = 0;
        for (const std::size_t i : group) {
            if (i == far) continue;
            others.emplace_back(Meets(i, far), m_rank[i], i);
            if (m_rank[i] < m_rank[far]) ++preferred_before;
        }
        std::sort(others.begin(), others.end());

        const std::size_t before = CountBefore(far, others, from, preferred_before);
        std::vector<std::size_t> first, last;
        double first_width = 0.0;
        for (std::size_t k = 0; k < others.size(); ++k) {
            const std::size_t i = std::get<2>(others[k]);
            if (k < before) {
                first.push_back(i);
                first_width += m_widths[i];
            } else {
                last.push_back(i);
            }
        }
        Order(std::move(first), from, out);
        out.push_back(far);
        Order(std::move(last), from + first_width + m_widths[far], out);
    }

private:
    // c(i): how far along the front the line from the far division's centre through i's meets it.
    // Level with the far one, i stands wholly before or after it; where the two centres coincide no
    // way can cross, and the preferred order decides.
    double Meets(std::size_t i, std::size_t far) const {
        if (m_off[i] < m_off[far]) {
            const double c = m_along[far] + (m_along[i] - m_along[far]) * m_off[far] / (m_off[far] - m_off[i]);
            return std::isnan(c) ? BEYOND : c;
        }
        if (m_along[i] != m_along[far]) return m_along[i] < m_along[far] ? -BEYOND : BEYOND;
        return m_rank[i] < m_rank[far] ? -BEYOND : BEYOND;
    }

    // How many of `others` (in rising c) stand before the far division: a count whose middle for the far
    // one lies between the last c before it and the first after it; of those, the one nearest the
    // preferred count.
    std::size_t CountBefore(std::size_t far, const std::vector<std::tuple<double, std::size_t, std::size_t>>& others,
                            double from, std::size_t preferred_before) const {
        const auto distance = [&](std::size_t count) {
            return count > preferred_before ? count - preferred_before : preferred_before - count;
        };
        std::size_t best = preferred_before;
        bool found = false;
        double width = 0.0;
        for (std::size_t k = 0; k <= others.size(); ++k) {
            if (k > 0) width += m_widths[std::get<2>(others[k - 1])];
            const double middle = from + width + m_widths[far] / 2.0;
            const double low = k > 0 ? std::get<0>(others[k - 1]) : -BEYOND;
            const double high = k < others.size() ? std::get<0>(others[k]) : BEYOND;
            if (!(low <= middle && middle <= high)) continue;
            if (!found || distance(k) < distance(best)) best = k;
            found = true;
        }
        return best;
    }

    std::span<const float> m_widths;
    std::vector<double> m_along;      // distance along the front from its start
    std::vector<double> m_off;        // distance off the front's line, either side
    std::vector<std::size_t> m_rank;  // place in the preferred order
};

}  // namespace

std::vector<std::size_t> UncrossedOrder(glm::vec2 start, glm::vec2 dir, std::span<const float> widths,
                                        std::span<const glm::vec2> centres, std::span<const std::size_t> preferred) {
    std::vector<std::size_t> order;
    order.reserve(centres.size());
    const FrontOrderer orderer(start, dir, widths, centres, preferred);
    orderer.Order(std::vector<std::size_t>(preferred.begin(), preferred.end()), 0.0, order);
    return order;
}
