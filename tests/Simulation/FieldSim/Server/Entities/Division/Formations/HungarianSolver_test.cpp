#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

#include <gtest/gtest.h>

#include <dlib/optimization/max_cost_assignment.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<i32, i32>>;
using Matrix = std::vector<std::vector<i64>>;

HungarianSolver MakeSolver(const Matrix& costs) {
    HungarianSolver solver(costs.size(), costs.size());
    for (u64 r = 0; r < costs.size(); ++r)
        for (i64 c : costs[r]) solver.AddCost(r, c);
    return solver;
}

// Least total over every permutation: the reference for small problems.
i64 BruteForceCost(const Matrix& costs) {
    std::vector<int> cols(costs.size());
    std::iota(cols.begin(), cols.end(), 0);
    i64 best = std::numeric_limits<i64>::max();
    do {
        i64 sum = 0;
        for (size_t r = 0; r < costs.size(); ++r) sum += costs[r][cols[r]];
        best = std::min(best, sum);
    } while (std::next_permutation(cols.begin(), cols.end()));
    return best;
}

// A division scattered around (0, 0) walking onto a slot grid of `cols` columns, costed as the game does.
Matrix FormationCosts(int n, int cols, std::mt19937& rng) {
    std::uniform_real_distribution<float> scatter(-40.0f, 40.0f);
    std::vector<glm::vec2> agents, slots;
    for (int i = 0; i < n; ++i) {
        agents.push_back({scatter(rng), scatter(rng)});
        slots.push_back({20.0f + 0.5f + float(i % cols), 0.5f + float(i / cols)});
    }
    Matrix costs(n, std::vector<i64>(n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) costs[r][c] = DistanceCost(agents[r], slots[c]);
    return costs;
}

// What every solution must satisfy whatever the ties: one pair per column in column order, every row
// used once, and a reported total that is the sum of the chosen costs.
void ExpectConsistent(const Matrix& costs, const Pairs& pairs, i64 total) {
    ASSERT_EQ(pairs.size(), costs.size());
    std::vector<bool> row_seen(costs.size(), false);
    i64 sum = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(pairs[k].second, i32(k));
        ASSERT_GE(pairs[k].first, 0);
        ASSERT_LT(size_t(pairs[k].first), costs.size());
        EXPECT_FALSE(row_seen[pairs[k].first]) << "row " << pairs[k].first << " used twice";
        row_seen[pairs[k].first] = true;
        sum += costs[pairs[k].first][pairs[k].second];
    }
    EXPECT_EQ(sum, total);
}

struct SolveCase {
    const char* name;
    Matrix costs;
    Pairs pairs;
    i64 total;
};

TEST(HungarianSolver, SolvesKnownProblems) {
    const SolveCase cases[] = {
        {"diagonal cheap", {{1, 2}, {2, 1}}, {{0, 0}, {1, 1}}, 2},
        {"anti-diagonal cheap", {{5, 1}, {1, 5}}, {{1, 0}, {0, 1}}, 2},
        {"all equal: lower column wins", {{3, 3}, {3, 3}}, {{0, 0}, {1, 1}}, 6},
        {"single cell", {{7}}, {{0, 0}}, 7},
        {"empty", {}, {}, 0},
        {"greedy first row is wrong", {{1, 2, 100}, {2, 100, 100}, {100, 100, 1}}, {{1, 0}, {0, 1}, {2, 2}}, 5},
        {"negative costs", {{-5, 0}, {0, -1}}, {{0, 0}, {1, 1}}, -6},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs out{{9, 9}};  // stale content must be replaced
        const i64 total = MakeSolver(c.costs).Solve(out);
        EXPECT_EQ(out, c.pairs);
        EXPECT_EQ(total, c.total);
    }
}

TEST(HungarianSolver, MatchesBruteForceOnSmallProblems) {
    std::mt19937 rng(12345);
    // Narrow value ranges make many ties, wide ones exercise large potentials.
    const i64 ranges[] = {1, 3, 1000, i64{1} << 40};
    for (int n = 1; n <= 8; ++n) {
        for (i64 range : ranges) {
            for (int trial = 0; trial < 6; ++trial) {
                std::uniform_int_distribution<i64> cost(-range / 2, range);
                Matrix costs(n, std::vector<i64>(n));
                for (auto& row : costs)
                    for (auto& c : row) c = cost(rng);
                SCOPED_TRACE(testing::Message() << "n " << n << " range " << range << " trial " << trial);
                Pairs pairs;
                const i64 total = MakeSolver(costs).Solve(pairs);
                EXPECT_EQ(total, BruteForceCost(costs));
                ExpectConsistent(costs, pairs, total);
            }
        }
    }
}

// Ties go to the lower column at every step: with nothing to choose between, each row keeps its own
// column, and a row whose two cheapest columns tie takes the lower one.
TEST(HungarianSolver, TiesGoToTheLowestColumn) {
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(testing::Message() << "n " << n);
        Pairs pairs;
        const i64 total = MakeSolver(Matrix(n, std::vector<i64>(n, 4))).Solve(pairs);
        Pairs identity;
        for (int k = 0; k < n; ++k) identity.emplace_back(k, k);
        EXPECT_EQ(pairs, identity);
        EXPECT_EQ(total, 4 * n);
    }
    const SolveCase cases[] = {
        {"row 0 ties on columns 1 and 2", {{9, 2, 2}, {1, 9, 9}, {9, 9, 9}}, {{1, 0}, {0, 1}, {2, 2}}, 12},
        {"two rows tie on the same pair of columns", {{5, 1, 1}, {5, 1, 1}, {0, 9, 9}}, {{2, 0}, {0, 1}, {1, 2}}, 2},
    };
    for (const SolveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs out;
        EXPECT_EQ(MakeSolver(c.costs).Solve(out), c.total);
        EXPECT_EQ(out, c.pairs);
    }
}

TEST(HungarianSolver, AgreesWithReferenceOnFormationCosts) {
    std::mt19937 rng(777);
    const int sizes[] = {2, 9, 64, 200};
    for (int n : sizes) {
        const Matrix costs = FormationCosts(n, std::max(1, n / 4), rng);
        dlib::matrix<long> negated(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) negated(r, c) = -costs[r][c];
        const long reference = -dlib::assignment_cost(negated, dlib::max_cost_assignment(negated));

        SCOPED_TRACE(testing::Message() << "n " << n);
        Pairs pairs;
        const i64 total = MakeSolver(costs).Solve(pairs);
        EXPECT_EQ(total, reference);
        ExpectConsistent(costs, pairs, total);
    }
}

// Division orders solve on worker tasks at the same time; any scratch shared between solves shows up as
// results that differ from a solve done alone.
TEST(HungarianSolver, ConcurrentSolvesMatchSerialOnes) {
    std::mt19937 rng(4242);
    std::vector<Matrix> problems;
    for (int k = 0; k < 8; ++k) problems.push_back(FormationCosts(120 + 7 * k, 12, rng));

    std::vector<std::pair<Pairs, i64>> serial;
    for (const Matrix& m : problems) {
        Pairs p;
        const i64 t = MakeSolver(m).Solve(p);
        serial.emplace_back(p, t);
    }
    std::vector<std::future<std::pair<Pairs, i64>>> tasks;
    for (const Matrix& m : problems) {
        tasks.push_back(std::async(std::launch::async, [&m] {
            Pairs p;
            const i64 t = MakeSolver(m).Solve(p);
            return std::make_pair(p, t);
        }));
    }
    for (size_t k = 0; k < tasks.size(); ++k) EXPECT_EQ(tasks[k].get(), serial[k]) << "problem " << k;
}

TEST(HungarianSolverDeathTest, RejectsMisshapenProblems) {
    EXPECT_DEATH(HungarianSolver(2, 3), "n == m");
    EXPECT_DEATH(
        {
            HungarianSolver s(2, 2);
            s.AddCost(0, 1);
            s.AddCost(0, 1);
            s.AddCost(1, 1);
            Pairs out;
            s.Solve(out);
        },
        "every row holds n costs");
    EXPECT_DEATH(
        {
            HungarianSolver s(1, 1);
            s.AddCost(0, 1);
            s.AddCost(0, 1);
        },
        "at most n costs");
    EXPECT_DEATH(HungarianSolver(1, 1).AddCost(1, 5), "row < n");
}

// An agent with a broken position must still get a slot, and the others their best ones.
TEST(DistanceCost, BrokenPositionStillSolves) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<glm::vec2> agents = {{nan, nan}, {0.4f, 0}, {2.6f, 0}};
    const std::vector<glm::vec2> slots = {{0.5f, 0}, {1.5f, 0}, {2.5f, 0}};
    HungarianSolver solver(3, 3);
    for (u64 r = 0; r < 3; ++r)
        for (const glm::vec2& s : slots) solver.AddCost(r, DistanceCost(agents[r], s));
    Pairs pairs;
    const i64 total = solver.Solve(pairs);
    EXPECT_EQ(pairs, (Pairs{{1, 0}, {0, 1}, {2, 2}}));
    EXPECT_EQ(total, MAX_DISTANCE_COST + DistanceCost(agents[1], slots[0]) + DistanceCost(agents[2], slots[2]));
}

}  // namespace
