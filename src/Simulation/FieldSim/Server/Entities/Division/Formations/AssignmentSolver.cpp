#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>

// Sections: starting prices · near prices: margins and two rounds of bids · far prices:
//           bidding in rounds of shrinking steps · augmenting paths · SolveAssignment
//
// Throughout, v[c] is the price of column c and the reduced cost of (r, c) is cost(r, c) − v[c]. The
// invariant that the augmenting paths need, and that every phase hands them: an assigned row's column
// is one of its cheapest in reduced cost. From it, each shortest augmenting path is a Dijkstra search
// over non-negative reduced costs, and the final assignment is optimal whatever the starting prices
// were; the phases before it only decide how little is left for the paths to do.

namespace {

constexpr i64 INF_COST = std::numeric_limits<i64>::max();
constexpr i32 NONE = -1;

struct Solve {
    std::span<const i64> costs;
    i32 n;
    std::vector<i64> v;          // column prices
    std::vector<i32> col_of_row;  // NONE while the row is free
    std::vector<i32> row_of_col;  // NONE while the column is free
    std::vector<i32> free_rows;

    const i64* Row(i32 r) const { return costs.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(n); }
};

// --- Starting prices ---------------------------------------------------------------------------------

// Each column is priced at its cheapest cost and offered to that row (the first such row on a tie). A
// row offered several columns keeps the cheapest-priced one; the columns it leaves stay free.
void PriceColumnsAtTheirMinima(Solve& s, std::vector<i32>& offers) {
    const i32 n = s.n;
    std::vector<i32> cheapest_row(static_cast<std::size_t>(n), 0);
    std::copy(s.Row(0), s.Row(0) + n, s.v.begin());
    // Row by row, so that the matrix is read in memory order.
    for (i32 r = 1; r < n; ++r) {
        const i64* row = s.Row(r);
        for (i32 c = 0; c < n; ++c) {
            if (row[c] < s.v[static_cast<std::size_t>(c)]) {
                s.v[static_cast<std::size_t>(c)] = row[c];
                cheapest_row[static_cast<std::size_t>(c)] = r;
            }
        }
    }
    for (i32 c = n - 1; c >= 0; --c) {
        const i32 r = cheapest_row[static_cast<std::size_t>(c)];
        const auto ri = static_cast<std::size_t>(r);
        if (++offers[ri] == 1) {
            s.col_of_row[ri] = c;
            s.row_of_col[static_cast<std::size_t>(c)] = r;
        } else if (s.v[static_cast<std::size_t>(c)] < s.v[static_cast<std::size_t>(s.col_of_row[ri])]) {
            s.row_of_col[static_cast<std::size_t>(s.col_of_row[ri])] = NONE;
            s.col_of_row[ri] = c;
            s.row_of_col[static_cast<std::size_t>(c)] = r;
        }
    }
}

// --- Near prices: margins and two rounds of bids -----------------------------------------------------

// A row that was offered exactly one column keeps it, and that column's price drops by the row's
// margin over its next best column: later searches then see the row's true preference.
void TransferMargins(Solve& s, const std::vector<i32>& offers) {
    for (i32 r = 0; r < s.n; ++r) {
        const auto ri = static_cast<std::size_t>(r);
        if (offers[ri] == 0) {
            s.free_rows.push_back(r);
            continue;
        }
        if (offers[ri] != 1) continue;
        const i32 own = s.col_of_row[ri];
        const i64* row = s.Row(r);
        i64 next_best = INF_COST;
        for (i32 c = 0; c < s.n; ++c) {
            if (c == own) continue;
            next_best = std::min(next_best, row[c] - s.v[static_cast<std::size_t>(c)]);
        }
        s.v[static_cast<std::size_t>(own)] -= next_best;
    }
}

// Two rounds of bidding: each free row takes its cheapest column in reduced cost, lowering that
// column's price by its margin over the second cheapest, and evicts the column's holder, which bids in
// turn (at once when the price really dropped, else in the next round). Settles most rows cheaply; a
// budget keeps an unlucky run of tiny price steps from taking longer than the searches it saves.
void BidForColumns(Solve& s) {
    const i32 n = s.n;
    const std::size_t budget = 8 * static_cast<std::size_t>(n) + 64;
    std::size_t bids = 0;
    for (int round = 0; round < 2 && !s.free_rows.empty(); ++round) {
        std::vector<i32> bidders;
        bidders.swap(s.free_rows);
        std::size_t k = 0;
        while (k < bidders.size()) {
            const i32 r = bidders[k++];
            if (++bids > budget) {
                s.free_rows.push_back(r);
                continue;
            }
            const i64* row = s.Row(r);
            i64 best = row[0] - s.v[0];
            i64 second = INF_COST;
            i32 best_col = 0;
            i32 second_col = NONE;
            for (i32 c = 1; c < n; ++c) {
                const i64 h = row[c] - s.v[static_cast<std::size_t>(c)];
                if (h < second) {
                    if (h >= best) {
                        second = h;
                        second_col = c;
                    } else {
                        second = best;
                        second_col = best_col;
                        best = h;
                        best_col = c;
                    }
                }
            }
            i32 col = best_col;
            i32 evicted = s.row_of_col[static_cast<std::size_t>(col)];
            const bool price_drops = best < second;
            if (price_drops) {
                s.v[static_cast<std::size_t>(col)] -= second - best;
            } else if (evicted != NONE) {
                // The two cheapest tie: take the other one rather than evict for nothing.
                col = second_col;
                evicted = s.row_of_col[static_cast<std::size_t>(col)];
            }
            s.col_of_row[static_cast<std::size_t>(r)] = col;
            s.row_of_col[static_cast<std::size_t>(col)] = r;
            if (evicted == NONE) continue;
            s.col_of_row[static_cast<std::size_t>(evicted)] = NONE;
            if (price_drops) {
                bidders[--k] = evicted;
            } else {
                s.free_rows.push_back(evicted);
            }
        }
    }
}

// --- Far prices: bidding in rounds of shrinking steps ------------------------------------------------

// When the column minima settle few rows (a body walking onto a distant front: every slot's cheapest
// agent is one on the near edge) the final prices are far from the starting ones, and a shortest path
// search would have to cross half the matrix for almost every row. Bidding finds such prices much
// faster: a free row takes its cheapest column in reduced cost and lowers that column's price by its
// margin over the second cheapest plus a step, evicting the column's holder, which then bids in turn.
// Each round starts with every row free and a step a fifth of the last, down to a step of 1; the
// result is then within one step of optimal per row, and the rows that are not exactly on one of
// their cheapest columns are freed for the augmenting paths, which make it exact.
//
// Prices only ever fall while bidding, so a column's reduced cost only rises: each row remembers its
// CACHED cheapest columns and the reduced cost of the next one at the time it looked (its bound).
// While the cheapest remembered column is still no dearer than the bound, no other column can beat
// it, and the bid needs only the remembered ones.
class Auction {
public:
    static constexpr int CACHED = 8;
    static constexpr i64 STEP_DIVISOR = 5;

    explicit Auction(Solve& s)
        : m_s(s), m_cache(static_cast<std::size_t>(s.n) * CACHED), m_bound(static_cast<std::size_t>(s.n), NO_BOUND) {}

    void Run() {
        const auto [least, most] = std::minmax_element(m_s.costs.begin(), m_s.costs.end());
        i64 step = std::max<i64>(1, (*most - *least) / 100);
        std::vector<i32> bidders;
        for (;;) {
            std::fill(m_s.col_of_row.begin(), m_s.col_of_row.end(), NONE);
            std::fill(m_s.row_of_col.begin(), m_s.row_of_col.end(), NONE);
            bidders.resize(static_cast<std::size_t>(m_s.n));
            std::iota(bidders.rbegin(), bidders.rend(), 0);
            while (!bidders.empty()) {
                const i32 r = bidders.back();
                bidders.pop_back();
                const i32 evicted = Bid(r, step);
                if (evicted != NONE) bidders.push_back(evicted);
            }
            if (step == 1) break;
            step = std::max<i64>(1, step / STEP_DIVISOR);
        }
        FreeRowsOffTheirCheapest();
    }

private:
    static constexpr i64 NO_BOUND = std::numeric_limits<i64>::min();

    struct Best {
        i64 first = INF_COST;
        i64 second = INF_COST;
        i32 col = NONE;
    };

    // Row r takes its cheapest column; returns the row evicted from it, if any.
    i32 Bid(i32 r, i64 step) {
        Best best = FromCache(r);
        if (best.col == NONE) best = Rescan(r);
        const auto c = static_cast<std::size_t>(best.col);
        m_s.v[c] -= best.second - best.first + step;
        const i32 evicted = m_s.row_of_col[c];
        m_s.row_of_col[c] = r;
        m_s.col_of_row[static_cast<std::size_t>(r)] = best.col;
        if (evicted != NONE) m_s.col_of_row[static_cast<std::size_t>(evicted)] = NONE;
        return evicted;
    }

    // The two cheapest of the remembered columns, or no column when they may be wrong. When only the
    // cheapest is sure, the bound stands in for the second: a smaller step down, still a valid bid.
    Best FromCache(i32 r) const {
        const i64 bound = m_bound[static_cast<std::size_t>(r)];
        if (bound == NO_BOUND) return {};
        const i64* row = m_s.Row(r);
        const i32* cached = &m_cache[static_cast<std::size_t>(r) * CACHED];
        Best best;
        for (int k = 0; k < CACHED; ++k) {
            const i32 c = cached[k];
            const i64 h = row[c] - m_s.v[static_cast<std::size_t>(c)];
            if (h < best.second) {
                if (h < best.first) {
                    best.second = best.first;
                    best.first = h;
                    best.col = c;
                } else {
                    best.second = h;
                }
            }
        }
        if (best.first > bound) return {};
        best.second = std::min(best.second, bound);
        return best;
    }

    // Looks at the whole row, keeping its CACHED + 1 cheapest columns in order.
    Best Rescan(i32 r) {
        const i32 n = m_s.n;
        const i64* row = m_s.Row(r);
        std::array<i64, CACHED + 1> h{};
        std::array<i32, CACHED + 1> col{};
        int kept = 0;
        const auto insert = [&](i64 value, i32 c, int last) {
            int k = last;
            while (k > 0 && h[static_cast<std::size_t>(k - 1)] > value) {
                h[static_cast<std::size_t>(k)] = h[static_cast<std::size_t>(k - 1)];
                col[static_cast<std::size_t>(k)] = col[static_cast<std::size_t>(k - 1)];
                --k;
            }
            h[static_cast<std::size_t>(k)] = value;
            col[static_cast<std::size_t>(k)] = c;
        };
        i32 c = 0;
        for (; c < n && kept <= CACHED; ++c) insert(row[c] - m_s.v[static_cast<std::size_t>(c)], c, kept++);
        for (; c < n; ++c) {
            const i64 value = row[c] - m_s.v[static_cast<std::size_t>(c)];
            if (value < h[CACHED]) insert(value, c, CACHED);
        }
        if (kept > CACHED) {
            std::copy(col.begin(), col.begin() + CACHED, &m_cache[static_cast<std::size_t>(r) * CACHED]);
            m_bound[static_cast<std::size_t>(r)] = h[CACHED];
        }
        return {h[0], h[1], col[0]};
    }

    // The augmenting paths need every assigned row on one of its cheapest columns.
    void FreeRowsOffTheirCheapest() {
        m_s.free_rows.clear();
        for (i32 r = 0; r < m_s.n; ++r) {
            const i64* row = m_s.Row(r);
            i64 cheapest = INF_COST;
            for (i32 c = 0; c < m_s.n; ++c) cheapest = std::min(cheapest, row[c] - m_s.v[static_cast<std::size_t>(c)]);
            const auto own = static_cast<std::size_t>(m_s.col_of_row[static_cast<std::size_t>(r)]);
            if (row[own] - m_s.v[own] > cheapest) {
                m_s.row_of_col[own] = NONE;
                m_s.col_of_row[static_cast<std::size_t>(r)] = NONE;
                m_s.free_rows.push_back(r);
            }
        }
    }

    Solve& m_s;
    std::vector<i32> m_cache;
    std::vector<i64> m_bound;
};

// --- Augmenting paths --------------------------------------------------------------------------------

// Dijkstra from a free row over reduced costs until a free column is reached; then the prices of the
// columns settled before it are raised so that the invariant holds, and the assignment is flipped
// along the path. `order` partitions the columns: [0, low) settled, [low, up) at the current least
// distance waiting to be scanned, [up, n) not reached yet.
struct PathSearch {
    std::vector<i64> d;
    std::vector<i32> pred;
    std::vector<i32> order;

    explicit PathSearch(i32 n)
        : d(static_cast<std::size_t>(n)), pred(static_cast<std::size_t>(n)), order(static_cast<std::size_t>(n)) {}

    void Augment(Solve& s, i32 start) {
        const i32 n = s.n;
        const i64* start_row = s.Row(start);
        for (i32 c = 0; c < n; ++c) {
            const auto ci = static_cast<std::size_t>(c);
            d[ci] = start_row[c] - s.v[ci];
            pred[ci] = start;
            order[ci] = c;
        }
        i32 low = 0;
        i32 up = 0;
        i32 settled_end = 0;  // columns [0, settled_end) of `order` get their prices raised
        i32 end_col = NONE;
        i64 least = 0;
        while (end_col == NONE) {
            if (up == low) {
                settled_end = low;
                least = d[static_cast<std::size_t>(order[static_cast<std::size_t>(up++)])];
                for (i32 k = up; k < n; ++k) {
                    const i32 c = order[static_cast<std::size_t>(k)];
                    const i64 h = d[static_cast<std::size_t>(c)];
                    if (h <= least) {
                        if (h < least) {
                            up = low;
                            least = h;
                        }
                        order[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(up)];
                        order[static_cast<std::size_t>(up++)] = c;
                    }
                }
                for (i32 k = low; k < up; ++k) {
                    const i32 c = order[static_cast<std::size_t>(k)];
                    if (s.row_of_col[static_cast<std::size_t>(c)] == NONE) {
                        end_col = c;
                        break;
                    }
                }
                if (end_col != NONE) break;
            }
            // Scan the row holding the next column at the least distance.
            const i32 c1 = order[static_cast<std::size_t>(low++)];
            const i32 r = s.row_of_col[static_cast<std::size_t>(c1)];
            const i64* row = s.Row(r);
            const i64 h = row[c1] - s.v[static_cast<std::size_t>(c1)] - least;
            for (i32 k = up; k < n; ++k) {
                const i32 c = order[static_cast<std::size_t>(k)];
                const auto ci = static_cast<std::size_t>(c);
                const i64 dist = row[c] - s.v[ci] - h;
                if (dist < d[ci]) {
                    pred[ci] = r;
                    if (dist == least) {
                        if (s.row_of_col[ci] == NONE) {
                            end_col = c;
                            break;
                        }
                        order[static_cast<std::size_t>(k)] = order[static_cast<std::size_t>(up)];
                        order[static_cast<std::size_t>(up++)] = c;
                    }
                    d[ci] = dist;
                }
            }
        }
        for (i32 k = 0; k < settled_end; ++k) {
            const auto ci = static_cast<std::size_t>(order[static_cast<std::size_t>(k)]);
            s.v[ci] += d[ci] - least;
        }
        i32 c = end_col;
        for (;;) {
            const i32 r = pred[static_cast<std::size_t>(c)];
            s.row_of_col[static_cast<std::size_t>(c)] = r;
            const i32 previous = s.col_of_row[static_cast<std::size_t>(r)];
            s.col_of_row[static_cast<std::size_t>(r)] = c;
            if (r == start) break;
            c = previous;
        }
    }
};

}  // namespace

// --- SolveAssignment ---------------------------------------------------------------------------------

i64 SolveAssignment(std::span<const i64> costs, std::size_t n, std::vector<i32>& row_of_column) {
    if (costs.size() != n * n || n > static_cast<std::size_t>(std::numeric_limits<i32>::max())) {
        std::fprintf(stderr, "Assertion failed: costs.size() == n * n (%s:%d)\n", __FILE__, __LINE__);
        std::abort();
    }
    row_of_column.assign(n, 0);
    if (n == 0) return 0;
    if (n == 1) return costs[0];

    Solve s{costs, static_cast<i32>(n), std::vector<i64>(n), std::vector<i32>(n, NONE), std::vector<i32>(n, NONE), {}};
    std::vector<i32> offers(n, 0);
    PriceColumnsAtTheirMinima(s, offers);
    // Column minima that settle at least half the rows are near the final prices (soldiers shuffling
    // in place, unstructured costs); otherwise the prices have far to go (see Auction).
    const auto unoffered = static_cast<std::size_t>(std::count(offers.begin(), offers.end(), 0));
    if (2 * unoffered > n) {
        Auction(s).Run();
    } else {
        TransferMargins(s, offers);
        BidForColumns(s);
    }

    PathSearch search(s.n);
    for (const i32 r : s.free_rows) search.Augment(s, r);

    i64 total = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const i32 r = s.row_of_col[c];
        row_of_column[c] = r;
        total += costs[static_cast<std::size_t>(r) * n + c];
    }
    return total;
}
