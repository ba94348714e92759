#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

namespace {

using Costs = std::vector<i64>;  // n × n, row by row

i64 HungarianTotal(const Costs& costs, std::size_t n) {
    HungarianSolver solver(n, n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c) solver.AddCost(r, costs[r * n + c]);
    std::vector<std::pair<i32, i32>> pairs;
    return solver.Solve(pairs);
}

Costs UniformCosts(std::size_t n, i64 low, i64 high, std::mt19937& rng) {
    std::uniform_int_distribution<i64> cost(low, high);
    Costs costs(n * n);
    for (i64& c : costs) c = cost(rng);
    return costs;
}

// `agents` walking onto `slots`, costed as the game does.
Costs WalkCosts(const std::vector<glm::vec2>& agents, const std::vector<glm::vec2>& slots) {
    return DistanceCostMatrix(agents, slots);
}

// n slots in rows of `cols`, one unit apart, the first at `origin`; `turn` rotates the grid about
// its first slot by that many right angles.
std::vector<glm::vec2> Grid(std::size_t n, std::size_t cols, glm::vec2 origin, int turn = 0) {
    std::vector<glm::vec2> points;
    for (std::size_t k = 0; k < n; ++k) {
        glm::vec2 p{static_cast<float>(k % cols) + 0.5f, static_cast<float>(k / cols) + 0.5f};
        for (int t = 0; t < turn; ++t) p = {-p.y, p.x};
        points.push_back(origin + p);
    }
    return points;
}

std::vector<glm::vec2> Jittered(std::vector<glm::vec2> points, float amount, std::mt19937& rng) {
    std::uniform_real_distribution<float> jitter(-amount, amount);
    for (glm::vec2& p : points) p += glm::vec2(jitter(rng), jitter(rng));
    std::shuffle(points.begin(), points.end(), rng);
    return points;
}

struct ExactCase {
    const char* name;
    std::vector<std::size_t> sizes;
    std::function<Costs(std::size_t n, std::mt19937& rng)> make;
    int trials = 1;  // problems drawn per size
};

// The solver must reach the Hungarian solver's least total on every kind of problem the game or a
// careless caller could hand it: wide and narrow random costs, the shapes of real orders (scattered
// soldiers, a formation marching far away or turning, one shuffling in place), ties of every kind,
// broken positions, and degenerate costs where many assignments are nearly as good.
TEST(AssignmentSolver, ReachesTheHungarianSolversTotalOnEveryKindOfProblem) {
    const ExactCase cases[] = {
        {"random costs with negatives", {2, 3, 7, 40, 150},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, -500000, 1000000, rng); }},
        // Small narrow problems in numbers: a price that is off by one shows up only on some of them.
        {"many small problems with costs 0 to 9", {2, 3, 4, 5, 6, 8, 12},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, 0, 9, rng); }, 40},
        {"random costs near the size limit", {5, 60},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, 0, MAX_DISTANCE_COST, rng); }},
        {"costs 0 to 3: ties everywhere", {4, 30, 200},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, 0, 3, rng); }},
        {"all costs equal", {2, 17}, [](std::size_t n, std::mt19937&) { return Costs(n * n, 42); }},
        {"every row the same", {6, 50},
         [](std::size_t n, std::mt19937& rng) {
             std::uniform_int_distribution<i64> cost(0, 1000);
             Costs row(n);
             for (i64& c : row) c = cost(rng);
             Costs costs;
             for (std::size_t r = 0; r < n; ++r) costs.insert(costs.end(), row.begin(), row.end());
             return costs;
         }},
        {"scattered soldiers onto a slot grid", {9, 64, 250},
         [](std::size_t n, std::mt19937& rng) {
             std::uniform_real_distribution<float> scatter(0.0f, 120.0f);
             std::vector<glm::vec2> agents(n);
             for (glm::vec2& a : agents) a = {scatter(rng), scatter(rng)};
             return WalkCosts(agents, Grid(n, std::max<std::size_t>(1, n / 8), {200, 40}));
         }},
        {"a formation marching to a distant front", {50, 250},
         [](std::size_t n, std::mt19937& rng) {
             return WalkCosts(Jittered(Grid(n, 25, {0, 0}), 0.3f, rng), Grid(n, 25, {300, 120}));
         }},
        {"a formation turning to face its flank", {48, 240},
         [](std::size_t n, std::mt19937& rng) {
             return WalkCosts(Jittered(Grid(n, 30, {0, 0}), 0.0f, rng), Grid(n, 12, {10, 5}, 1));
         }},
        {"a formation shuffling in place", {40, 250},
         [](std::size_t n, std::mt19937& rng) {
             const std::vector<glm::vec2> slots = Grid(n, 20, {5, 5});
             return WalkCosts(Jittered(slots, 2.0f, rng), slots);
         }},
        {"soldiers already on their slots", {30},
         [](std::size_t n, std::mt19937& rng) {
             const std::vector<glm::vec2> slots = Grid(n, 6, {0, 0});
             return WalkCosts(Jittered(slots, 0.0f, rng), slots);
         }},
        {"soldiers with broken positions", {12, 90},
         [](std::size_t n, std::mt19937& rng) {
             std::vector<glm::vec2> agents = Jittered(Grid(n, 10, {0, 0}), 0.5f, rng);
             agents[0] = {std::numeric_limits<float>::quiet_NaN(), 1.0f};
             agents[n / 2] = {std::numeric_limits<float>::infinity(), 0.0f};
             return WalkCosts(agents, Grid(n, 10, {50, 50}));
         }},
        {"costs r × c: every assignment nearly as good", {20, 150},
         [](std::size_t n, std::mt19937&) {
             Costs costs(n * n);
             for (std::size_t r = 0; r < n; ++r)
                 for (std::size_t c = 0; c < n; ++c) costs[r * n + c] = static_cast<i64>(r * c);
             return costs;
         }},
        {"one cell", {1}, [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, -9, 9, rng); }},
    };
    std::mt19937 rng(2718);
    for (const ExactCase& c : cases) {
        for (const std::size_t n : c.sizes) for (int trial = 0; trial < c.trials; ++trial) {
            SCOPED_TRACE(testing::Message() << c.name << ", n " << n << ", trial " << trial);
            const Costs costs = c.make(n, rng);
            std::vector<i32> row_of_column{7, 7, 7};  // stale content must be replaced
            const i64 total = SolveAssignment(costs, n, row_of_column);

            EXPECT_EQ(total, HungarianTotal(costs, n));
            ASSERT_EQ(row_of_column.size(), n);
            std::vector<bool> used(n, false);
            i64 sum = 0;
            for (std::size_t col = 0; col < n; ++col) {
                const i32 row = row_of_column[col];
                ASSERT_GE(row, 0);
                ASSERT_LT(static_cast<std::size_t>(row), n);
                EXPECT_FALSE(used[static_cast<std::size_t>(row)]) << "row " << row << " given twice";
                used[static_cast<std::size_t>(row)] = true;
                sum += costs[static_cast<std::size_t>(row) * n + col];
            }
            EXPECT_EQ(sum, total);
        }
    }
}

TEST(AssignmentSolver, SmallProblemsHaveKnownAnswers) {
    struct Case {
        const char* name;
        std::size_t n;
        Costs costs;
        std::vector<i32> rows;
        i64 total;
    } cases[] = {
        {"nothing", 0, {}, {}, 0},
        {"one cell", 1, {7}, {0}, 7},
        {"diagonal cheap", 2, {1, 2, 2, 1}, {0, 1}, 2},
        {"anti-diagonal cheap", 2, {5, 1, 1, 5}, {1, 0}, 2},
        {"greedy first row is wrong", 3, {1, 2, 100, 2, 100, 100, 100, 100, 1}, {1, 0, 2}, 5},
        {"negative costs", 2, {-5, 0, 0, -1}, {0, 1}, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<i32> rows;
        EXPECT_EQ(SolveAssignment(c.costs, c.n, rows), c.total);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(AssignmentSolverDeathTest, RejectsACostListOfTheWrongSize) {
    std::vector<i32> rows;
    const Costs three(3, 1);
    EXPECT_DEATH(SolveAssignment(three, 2, rows), "costs.size\\(\\) == n \\* n");
}

}  // namespace
