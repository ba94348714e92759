/*
 * Builds a square cost matrix row by row and solves the least-cost pairing of rows with columns.
 * The constructor pads row 0 and each row's first entry with INF so that indices match the
 * algorithm's 1-based form. AddCost appends to a row until it holds n + 1 entries, and Solve
 * checks that every row is full before it starts. Solve keeps all its working vectors local and
 * only reads the stored matrix. Any failed check prints its condition and aborts.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Placeholders hold INF but are never read as costs: the scans start at column 1, and rows come
// from p, which is 0 only at a free column, and that ends the search.
constexpr i64 INF = std::numeric_limits<i64>::max();

void Check(bool condition, const char* text, int line) {
    if (!condition) {
        std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", text, __FILE__, line);
        std::abort();
    }
}

}  // namespace

HungarianSolver::HungarianSolver(u64 n, u64 m) {
    Check(n == m, "n == m: the assignment solver takes square problems only", __LINE__);
    m_costs.resize(n + 1);
    m_costs[0].assign(n + 1, INF);
    for (u64 i = 1; i <= n; ++i) {
        m_costs[i].reserve(m + 1);
        m_costs[i].push_back(INF);
    }
}

void HungarianSolver::AddCost(u64 row, i64 cost) {
    // Row r lives at index r + 1 because of the placeholder row. The second check counts the
    // placeholder entry, so a row is full at n + 1 entries.
    Check(row + 1 < m_costs.size(), "row < n: cost appended to a row that does not exist", __LINE__);
    Check(m_costs[row + 1].size() < m_costs.size(), "a row holds at most n costs", __LINE__);
    m_costs[row + 1].push_back(cost);
}

// Shortest augmenting paths with row and column potentials: each row in turn is inserted by growing a
// tree of tight columns until a free column is reached, then the matching is flipped along the path.
i64 HungarianSolver::Solve(std::vector<std::pair<i32, i32>>& out) const {
    const u64 n = m_costs[0].size() - 1;
    for (u64 i = 1; i <= n; ++i)
        Check(m_costs[i].size() == n + 1, "every row holds n costs before solving", __LINE__);

    // u and v are the row and column potentials. minv[j] is the least reduced cost into column j
    // seen from the tree. p[j] is the row matched to column j (0 when free; p[0] is the row being
    // inserted). way[j] is the column before j on the path.
    std::vector<i64> u(n + 1, 0), v(n + 1, 0), minv(n + 1);
    std::vector<u64> p(n + 1, 0), way(n + 1, 0);
    std::vector<u8> used(n + 1);

    for (u64 i = 1; i <= n; ++i) {
        p[0] = i;
        u64 j0 = 0;
        std::fill(minv.begin(), minv.end(), INF);
        std::fill(used.begin(), used.end(), u8{0});
        do {
            used[j0] = 1;
            const u64 i0 = p[j0];
            const i64* row = m_costs[i0].data();
            const i64 ui0 = u[i0];
            i64 delta = INF;
            u64 j1 = 1;
            for (u64 j = 1; j <= n; ++j) {
                if (used[j]) continue;
                // This is the reduced cost of row i0 on column j under the current potentials.
                const i64 cur = row[j] - ui0 - v[j];
                if (cur < minv[j]) {
                    minv[j] = cur;
                    way[j] = j0;
                }
                if (minv[j] < delta) {
                    delta = minv[j];
                    j1 = j;
                }
            }
            // Shifting by delta keeps every tree edge tight and makes column j1 tight. Columns
            // outside the tree have their minv lowered by the same amount.
            for (u64 j = 0; j <= n; ++j) {
                if (used[j]) {
                    u[p[j]] += delta;
                    v[j] -= delta;
                } else {
                    minv[j] -= delta;
                }
            }
            j0 = j1;
        } while (p[j0] != 0);
        // Walks back along way from the free column, moving each matched row one column along, so
        // the new row ends up matched.
        do {
            const u64 j1 = way[j0];
            p[j0] = p[j1];
            j0 = j1;
        } while (j0 != 0);
    }

    out.clear();
    out.reserve(n);
    for (u64 j = 1; j <= n; ++j) out.emplace_back(static_cast<i32>(p[j] - 1), static_cast<i32>(j - 1));
    // With these potential updates, -v[0] equals the least total cost of the pairing.
    return -v[0];
}
