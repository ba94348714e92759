#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

// Sections: solve state · starting prices and first bid step · bidding in rounds of shrinking steps ·
//           prices on the rows' minima · augmenting paths · SolveAssignment
//
// Throughout, v[c] is the price of column c and a row sees column c at its reduced cost, the cost
// times the scale minus v[c]. Bidding keeps every assigned row within one bid step of its cheapest
// column in reduced cost. On costs scaled by n + 1 a last round with a step of 1 leaves the total
// within n / (n + 1) of the least one, and since totals are whole numbers it is the least one.
//
// Bidding is quick where the prices tell rows apart, and slow where many rows want the same columns
// about equally (soldiers on one spot, a rank folding into a file): there each bid moves a price by
// little and rows outbid each other for long. A solve whose bidding runs long gives it up and places
// its rows by shortest augmenting paths from prices set on the rows' minima, on such costs much the
// cheaper way.

namespace {

constexpr i64 INF_COST = std::numeric_limits<i64>::max();
constexpr i32 NONE = -1;

// --- Solve state ---------------------------------------------------------------------------------------

struct Solve {
    std::span<const i64> costs;
    i32 n;
    i64 base;   // the least cost, subtracted so that scaled costs start at 0
    i64 scale;  // n + 1, or 1 for costs too widely spread to be scaled and once bidding is given up
    std::vector<i64> v;
    std::vector<i32> col_of_row;  // NONE while the row is free
    std::vector<i32> row_of_col;  // NONE while the column is free
    u64 work = 0;                 // reduced costs computed (see AssignmentWork)

    Solve(std::span<const i64> c, i32 size, i64 least, i64 s)
        : costs(c), n(size), base(least), scale(s), v(static_cast<std::size_t>(size)),
          col_of_row(static_cast<std::size_t>(size), NONE), row_of_col(static_cast<std::size_t>(size), NONE) {}

    const i64* Row(i32 r) const { return costs.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(n); }
    i64 Reduced(const i64* row, i32 c) const { return (row[c] - base) * scale - v[static_cast<std::size_t>(c)]; }
    void Unassign(i32 r) {
        const i32 c = col_of_row[static_cast<std::size_t>(r)];
        if (c == NONE) return;
        row_of_col[static_cast<std::size_t>(c)] = NONE;
        col_of_row[static_cast<std::size_t>(r)] = NONE;
    }
};

// --- Starting prices and first bid step ------------------------------------------------------------------

// Given prices, clamped so that none lies further below the dearest than the costs' spread: the final
// prices never do, and a wild warm start must neither overflow nor cost more bidding than none.
void UseStartPrices(Solve& s, std::span<const i64> start, u64 spread) {
    const i64 top = *std::max_element(start.begin(), start.end());
    for (std::size_t c = 0; c < start.size(); ++c) {
        const u64 below_top = std::min(static_cast<u64>(top) - static_cast<u64>(start[c]), spread);
        s.v[c] = -static_cast<i64>(below_top) * s.scale;
    }
}

// Without a warm start each column is priced at its cheapest cost: some row then sees it at 0.
void PriceColumnsAtTheirMinima(Solve& s) {
    s.work += static_cast<u64>(s.n) * static_cast<u64>(s.n);
    std::copy(s.Row(0), s.Row(0) + s.n, s.v.begin());
    // Row by row, so that the matrix is read in memory order.
    for (i32 r = 1; r < s.n; ++r) {
        const i64* row = s.Row(r);
        for (i32 c = 0; c < s.n; ++c) s.v[static_cast<std::size_t>(c)] = std::min(s.v[static_cast<std::size_t>(c)], row[c]);
    }
    for (i64& price : s.v) price = (price - s.base) * s.scale;
}

// The first bid step for warm prices: three times the typical margin of a row's cheapest column over
// its second (the median over a sample of rows). Good prices need only steps of about that size; a
// step much larger would undo them, one much smaller would take many bids to correct what they miss
// (and bidding that runs long is given up, see Auction). Never more than the scaled spread of the costs,
// which no margin of good prices exceeds: far-off warm prices on widely spread costs gave margins near
// 2^61, and three times that overflowed the bids' arithmetic.
i64 WarmFirstStep(Solve& s, u64 spread) {
    std::vector<i64> margins;
    const i32 stride = std::max(1, s.n / 64);
    for (i32 r = 0; r < s.n; r += stride) {
        const i64* row = s.Row(r);
        i64 first = INF_COST;
        i64 second = INF_COST;
        s.work += static_cast<u64>(s.n);
        for (i32 c = 0; c < s.n; ++c) {
            const i64 h = s.Reduced(row, c);
            if (h < second) {
                second = std::max(h, first);
                first = std::min(h, first);
            }
        }
        margins.push_back(second - first);
    }
    const auto middle = margins.begin() + static_cast<std::ptrdiff_t>(margins.size() / 2);
    std::nth_element(margins.begin(), middle, margins.end());
    // At least one unit of cost: finer steps would fight over the rounding of the prices.
    return std::max(s.scale, std::min(3 * *middle, static_cast<i64>(spread) * s.scale));
}

// --- Bidding in rounds of shrinking steps ------------------------------------------------------------

// A free row takes its cheapest column in reduced cost, lowering that column's price by its margin
// over the second cheapest plus the step, and evicts the column's holder, which then bids in turn.
// Each round frees the rows that are no longer within the new step of their cheapest column and
// divides the step by STEP_DIVISOR, down to 1.
//
// Prices only ever fall while bidding, so a column's reduced cost only rises: each row remembers its
// CACHED cheapest columns and the reduced cost of the next one at the time it looked (its bound).
// While the cheapest remembered column is still no dearer than the bound, no other column can beat
// it, and the bid needs only the remembered ones.
class Auction {
public:
    static constexpr int CACHED = 16;
    static constexpr i64 STEP_DIVISOR = 10;
    // Reduced costs the bidding may look at, in whole matrices, before it is given up. Where it pays
    // (a crowd scattered onto a block or a line, a block marched or turned) it settles within this.
    static constexpr u64 WORK = 6;
    // A first round that has looked at a whole matrix while a third of the rows still bid is a price
    // war among rows that want the same columns: given up at once.
    static constexpr u64 STALLED_SHARE = 3;
    // Small problems are counted as if this wide: their bidding takes a round per tenfold of the step
    // whatever their size, and giving it up would save nothing.
    static constexpr u64 MIN_WIDTH = 256;

    explicit Auction(Solve& s)
        : m_s(s), m_cache(static_cast<std::size_t>(s.n) * CACHED), m_bound(static_cast<std::size_t>(s.n), NO_BOUND),
          m_remembered(static_cast<std::size_t>(s.n), false) {}

    // Whether the bidding ended on a step of 1; if not, the assignment is partial and only the prices
    // are worth keeping.
    bool Run(i64 first_step) {
        const u64 matrix = static_cast<u64>(m_s.n) * std::max(static_cast<u64>(m_s.n), MIN_WIDTH);
        const u64 work_before = m_s.work;
        i64 step = std::max<i64>(1, first_step);
        bool first_round = true;
        std::vector<i32> bidders;
        for (;;) {
            bidders.clear();
            for (i32 r = m_s.n - 1; r >= 0; --r) {
                const i32 c = m_s.col_of_row[static_cast<std::size_t>(r)];
                if (c != NONE && WithinStep(r, c, step)) continue;
                m_s.Unassign(r);
                bidders.push_back(r);
            }
            const u64 round_before = m_s.work;
            while (!bidders.empty()) {
                const u64 done = m_s.work - work_before;
                const bool stalled = first_round && m_s.work - round_before > matrix &&
                                     bidders.size() * STALLED_SHARE > static_cast<std::size_t>(m_s.n);
                if (done > WORK * matrix || stalled) return false;
                const i32 r = bidders.back();
                bidders.pop_back();
                const i32 evicted = Bid(r, step);
                if (evicted != NONE) bidders.push_back(evicted);
            }
            first_round = false;
            if (step == 1) return true;
            step = std::max<i64>(1, step / STEP_DIVISOR);
        }
    }

private:
    static constexpr i64 NO_BOUND = std::numeric_limits<i64>::min();
    // Bids only lower prices, and a row that bids again lowers its column by its whole margin once
    // more, so over many rounds all prices can drift down together, towards overflow on widely spread
    // costs. Prices matter only against each other, and none lies more than about the scaled spread
    // (at most 2^60) below the dearest: when one falls below this floor, all are raised alike.
    static constexpr i64 PRICE_FLOOR = -(i64{1} << 61);

    // Raises every price so that the dearest is 0; the bounds, being reduced costs, fall alike.
    void RaiseAllPrices() {
        const i64 top = *std::max_element(m_s.v.begin(), m_s.v.end());
        for (i64& price : m_s.v) price -= top;
        for (i64& bound : m_bound) {
            if (bound != NO_BOUND) bound += top;
        }
    }

    struct Best {
        i64 first = INF_COST;
        i64 second = INF_COST;
        i32 col = NONE;
    };

    // Whether row r may keep column c in a round with this step: its reduced cost there is within the
    // step of a lower bound of its cheapest (the remembered columns and the bound).
    bool WithinStep(i32 r, i32 c, i64 step) {
        const i64 bound = m_bound[static_cast<std::size_t>(r)];
        if (bound == NO_BOUND) return false;
        m_s.work += CACHED + 1;
        const i64* row = m_s.Row(r);
        const i32* cached = &m_cache[static_cast<std::size_t>(r) * CACHED];
        i64 least = bound;
        for (int k = 0; k < CACHED; ++k) least = std::min(least, m_s.Reduced(row, cached[k]));
        return m_s.Reduced(row, c) <= least + step;
    }

    // Row r takes its cheapest column; returns the row evicted from it, if any.
    i32 Bid(i32 r, i64 step) {
        Best best = FromCache(r);
        if (best.col == NONE) best = Rescan(r);
        const auto c = static_cast<std::size_t>(best.col);
        m_s.v[c] -= best.second - best.first + step;
        if (m_s.v[c] < PRICE_FLOOR) RaiseAllPrices();
        const i32 evicted = m_s.row_of_col[c];
        m_s.row_of_col[c] = r;
        m_s.col_of_row[static_cast<std::size_t>(r)] = best.col;
        if (evicted != NONE) m_s.col_of_row[static_cast<std::size_t>(evicted)] = NONE;
        return evicted;
    }

    // The two cheapest of the remembered columns, or no column when they may be wrong. When only the
    // cheapest is sure, the bound stands in for the second: a smaller step down, still a valid bid.
    Best FromCache(i32 r) {
        const i64 bound = m_bound[static_cast<std::size_t>(r)];
        if (bound == NO_BOUND) return {};
        m_s.work += CACHED;
        const i64* row = m_s.Row(r);
        const i32* cached = &m_cache[static_cast<std::size_t>(r) * CACHED];
        Best best;
        for (int k = 0; k < CACHED; ++k) {
            const i32 c = cached[k];
            const i64 h = m_s.Reduced(row, c);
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

    // Looks at the whole row, keeping its CACHED + 1 cheapest columns in order. The columns remembered
    // from last time go in first: they are likely still among the cheapest, so few others need
    // inserting.
    Best Rescan(i32 r) {
        m_s.work += static_cast<u64>(m_s.n);
        const i32 n = m_s.n;
        const i64* row = m_s.Row(r);
        std::array<i64, CACHED + 1> h{};
        std::array<i32, CACHED + 1> col{};
        int kept = 0;
        const auto insert = [&](i64 value, i32 c) {
            int k = std::min(kept, CACHED);
            kept = std::min(kept + 1, CACHED + 1);
            while (k > 0 && h[static_cast<std::size_t>(k - 1)] > value) {
                h[static_cast<std::size_t>(k)] = h[static_cast<std::size_t>(k - 1)];
                col[static_cast<std::size_t>(k)] = col[static_cast<std::size_t>(k - 1)];
                --k;
            }
            h[static_cast<std::size_t>(k)] = value;
            col[static_cast<std::size_t>(k)] = c;
        };
        i32* cached = &m_cache[static_cast<std::size_t>(r) * CACHED];
        const bool remembers = m_bound[static_cast<std::size_t>(r)] != NO_BOUND;
        if (remembers) {
            for (int k = 0; k < CACHED; ++k) {
                insert(m_s.Reduced(row, cached[k]), cached[k]);
                m_remembered[static_cast<std::size_t>(cached[k])] = true;
            }
        }
        for (i32 c = 0; c < n; ++c) {
            const i64 value = m_s.Reduced(row, c);
            if ((kept <= CACHED || value < h[CACHED]) && !m_remembered[static_cast<std::size_t>(c)]) insert(value, c);
        }
        if (remembers) {
            for (int k = 0; k < CACHED; ++k) m_remembered[static_cast<std::size_t>(cached[k])] = false;
        }
        if (kept <= CACHED) {
            // Too few columns to remember a bound: every bid of this row looks at the whole row.
            m_bound[static_cast<std::size_t>(r)] = NO_BOUND;
            return {h[0], kept > 1 ? h[1] : h[0], col[0]};
        }
        std::copy(col.begin(), col.begin() + CACHED, cached);
        m_bound[static_cast<std::size_t>(r)] = h[CACHED];
        return {h[0], h[1], col[0]};
    }

    Solve& m_s;
    std::vector<i32> m_cache;
    std::vector<i64> m_bound;
    std::vector<bool> m_remembered;  // while a row is rescanned: its remembered columns, already kept
};

// --- Prices on the rows' minima ----------------------------------------------------------------------

// Row r's least reduced cost over every column.
i64 LeastReducedCost(Solve& s, i32 r) {
    const i64* row = s.Row(r);
    s.work += static_cast<u64>(s.n);
    i64 least = INF_COST;
    for (i32 c = 0; c < s.n; ++c) least = std::min(least, s.Reduced(row, c));
    return least;
}

// Bidding given up: its prices, which are usually better than the ones it started from, are brought
// back to unscaled costs and its assignment dropped.
void StopBidding(Solve& s) {
    for (i64& price : s.v) price /= s.scale;
    s.scale = 1;
    for (i32 r = 0; r < s.n; ++r) s.Unassign(r);
}

// Raises each column's price until some row sees it as cheaply as its cheapest column: row r's least
// reduced cost u[r] first, then each column at the least of cost − u[r] over the rows. No row then
// sees any column below its u[r], and every column is one of the cheapest of some row. Where rows
// differ by little more than rounding (soldiers on one spot) every column becomes one of the cheapest
// of every row, and the rows need no path at all.
void PriceColumnsOnRowMinima(Solve& s) {
    std::vector<i64> least(static_cast<std::size_t>(s.n));
    for (i32 r = 0; r < s.n; ++r) least[static_cast<std::size_t>(r)] = LeastReducedCost(s, r);
    s.work += static_cast<u64>(s.n) * static_cast<u64>(s.n);
    std::fill(s.v.begin(), s.v.end(), INF_COST);
    for (i32 r = 0; r < s.n; ++r) {
        const i64* row = s.Row(r);
        const i64 u = least[static_cast<std::size_t>(r)];
        for (i32 c = 0; c < s.n; ++c) {
            i64& price = s.v[static_cast<std::size_t>(c)];
            price = std::min(price, row[c] - s.base - u);
        }
    }
}

// Gives each row, in turn, a free column among its cheapest when it has one; returns the rows left
// free. Every row placed is on one of its cheapest columns, as the augmenting paths need.
std::vector<i32> PlaceRowsOnFreeCheapestColumns(Solve& s) {
    std::vector<i32> free_rows;
    for (i32 r = 0; r < s.n; ++r) {
        const i64* row = s.Row(r);
        s.work += static_cast<u64>(s.n);
        i64 cheapest = INF_COST;
        i32 free_col = NONE;  // a free column at `cheapest`, if any
        for (i32 c = 0; c < s.n; ++c) {
            const i64 h = s.Reduced(row, c);
            const bool free = s.row_of_col[static_cast<std::size_t>(c)] == NONE;
            if (h < cheapest) {
                cheapest = h;
                free_col = free ? c : NONE;
            } else if (h == cheapest && free_col == NONE && free) {
                free_col = c;
            }
        }
        if (free_col == NONE) {
            free_rows.push_back(r);
        } else {
            s.row_of_col[static_cast<std::size_t>(free_col)] = r;
            s.col_of_row[static_cast<std::size_t>(r)] = free_col;
        }
    }
    return free_rows;
}

// --- Augmenting paths --------------------------------------------------------------------------------

// For costs bid on unscaled: the rows not exactly on one of their cheapest columns are freed, and each
// is placed by a shortest augmenting path, which keeps every assigned row on one of its cheapest
// columns and so ends on the least total.
std::vector<i32> FreeRowsOffTheirCheapest(Solve& s) {
    std::vector<i32> free_rows;
    for (i32 r = 0; r < s.n; ++r) {
        const i64 cheapest = LeastReducedCost(s, r);
        if (s.Reduced(s.Row(r), s.col_of_row[static_cast<std::size_t>(r)]) > cheapest) {
            s.Unassign(r);
            free_rows.push_back(r);
        }
    }
    return free_rows;
}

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
        s.work += static_cast<u64>(n);
        for (i32 c = 0; c < n; ++c) {
            const auto ci = static_cast<std::size_t>(c);
            d[ci] = s.Reduced(start_row, c);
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
            const i64 h = s.Reduced(row, c1) - least;
            s.work += static_cast<u64>(n - up);
            for (i32 k = up; k < n; ++k) {
                const i32 c = order[static_cast<std::size_t>(k)];
                const auto ci = static_cast<std::size_t>(c);
                const i64 dist = s.Reduced(row, c) - h;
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

i64 SolveAssignment(std::span<const i64> costs, std::size_t n, std::vector<i32>& row_of_column,
                    std::span<const i64> start_prices, AssignmentWork* work) {
    if (costs.size() != n * n || n > static_cast<std::size_t>(std::numeric_limits<i32>::max()) ||
        (!start_prices.empty() && start_prices.size() != n)) {
        std::fprintf(stderr, "Assertion failed: costs.size() == n * n && start_prices.size() in {0, n} (%s:%d)\n",
                     __FILE__, __LINE__);
        std::abort();
    }
    row_of_column.assign(n, 0);
    if (work) *work = {};
    if (n == 0) return 0;
    if (n == 1) return costs[0];

    const auto [least, most] = std::minmax_element(costs.begin(), costs.end());
    // In unsigned arithmetic: the spread of costs near both ends of the i64 range does not fit an i64.
    const u64 spread = static_cast<u64>(*most) - static_cast<u64>(*least);
    // Scaled costs, prices and their differences must stay clear of overflow: bids move a price by at
    // most about twice the scaled spread.
    constexpr u64 ROOM = u64{1} << 60;
    const bool biddable = spread <= ROOM;
    const bool scaled = spread <= ROOM / (n + 1);
    Solve s(costs, static_cast<i32>(n), biddable ? *least : 0, scaled ? static_cast<i64>(n) + 1 : 1);
    std::vector<i32> free_rows;
    if (biddable) {
        // From cold prices a hundredth of the spread: coarse enough that the first round settles the
        // prices' large differences in a few bids per row.
        i64 first_step = std::max<i64>(1, static_cast<i64>(spread) * s.scale / 100);
        if (start_prices.empty()) {
            PriceColumnsAtTheirMinima(s);
        } else {
            UseStartPrices(s, start_prices, spread);
            first_step = WarmFirstStep(s, spread);
        }
        if (!Auction(s).Run(first_step)) {
            StopBidding(s);
            PriceColumnsOnRowMinima(s);
            free_rows = PlaceRowsOnFreeCheapestColumns(s);
        } else if (!scaled) {
            free_rows = FreeRowsOffTheirCheapest(s);
        }
    } else {
        // Costs spread wider than prices can follow: every row is placed by a path from prices of 0,
        // the Hungarian method on the raw costs.
        for (i32 r = 0; r < s.n; ++r) free_rows.push_back(r);
    }
    PathSearch search(s.n);
    for (const i32 r : free_rows) search.Augment(s, r);
    if (work) work->reduced_costs = s.work;

    i64 total = 0;
    for (std::size_t c = 0; c < n; ++c) {
        const i32 r = s.row_of_col[c];
        row_of_column[c] = r;
        total += costs[static_cast<std::size_t>(r) * n + c];
    }
    return total;
}
