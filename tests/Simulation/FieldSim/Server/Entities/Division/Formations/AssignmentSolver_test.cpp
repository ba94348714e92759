#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/DistanceCost.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"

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

// A problem, and the warm start the game would give it (none for costs that are not walks).
struct Problem {
    Problem(Costs c, std::vector<i64> prices = {}) : costs(std::move(c)), start_prices(std::move(prices)) {}
    Costs costs;
    std::vector<i64> start_prices;
};

// `agents` walking onto `slots`, costed and warm-started as the game does.
Problem WalkCosts(const std::vector<glm::vec2>& agents, const std::vector<glm::vec2>& slots) {
    return {DistanceCostMatrix(agents, slots), StartPrices(agents, slots)};
}

// Prices no caller would give: anywhere in the i64 range, the extremes included.
std::vector<i64> WildPrices(std::size_t n, std::mt19937& rng) {
    std::uniform_int_distribution<i64> any(std::numeric_limits<i64>::min(), std::numeric_limits<i64>::max());
    std::vector<i64> prices(n);
    for (std::size_t c = 0; c < n; ++c) {
        prices[c] = c % 3 == 0 ? any(rng) : (c % 3 == 1 ? std::numeric_limits<i64>::min() : std::numeric_limits<i64>::max());
    }
    return prices;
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
    std::function<Problem(std::size_t n, std::mt19937& rng)> make;
    int trials = 1;  // problems drawn per size
};

// The solver must reach the Hungarian solver's least total on every kind of problem the game or a
// careless caller could hand it: wide and narrow random costs, the shapes of real orders (scattered
// soldiers, a formation marching far away or turning, one shuffling in place), ties of every kind,
// broken positions, degenerate costs where many assignments are nearly as good, and costs spread too
// wide to be scaled or priced. Each problem is solved cold, from the game's warm start where it has
// one, and from wild prices: prices may only change how long a solve takes, never its total.
TEST(AssignmentSolver, ReachesTheHungarianSolversTotalOnEveryKindOfProblem) {
    const ExactCase cases[] = {
        {"random costs with negatives", {2, 3, 7, 40, 150},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, -500000, 1000000, rng); }},
        // Small narrow problems in numbers: a price that is off by one shows up only on some of them.
        {"many small problems with costs 0 to 9", {2, 3, 4, 5, 6, 8, 12},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, 0, 9, rng); }, 40},
        // Where the least total beats the next by 1, only bidding down to a step of 1 on the scaled
        // costs tells them apart; a few in a thousand of these are such problems.
        {"many small problems with costs 0 to 1,999", {3, 4, 5, 6, 8},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, 0, 1999, rng); }, 1500},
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
        {"soldiers all on one spot", {2, 40},
         [](std::size_t n, std::mt19937&) {
             return WalkCosts(std::vector<glm::vec2>(n, glm::vec2(50, 50)), Grid(n, 7, {130, 200}));
         }},
        {"soldiers in two bands far apart onto one block", {60, 200},
         [](std::size_t n, std::mt19937& rng) {
             std::vector<glm::vec2> agents = Jittered(Grid(n, 10, {0, 0}), 0.3f, rng);
             for (std::size_t k = 0; k < n; k += 2) agents[k].x += 300.0f;
             return WalkCosts(agents, Grid(n, 20, {130, 200}));
         }},
        // Layouts where many soldiers want the same slots about equally, so that bidding is given up
        // for augmenting paths.
        {"a rank folding into a file beside its end", {100, 250},
         [](std::size_t n, std::mt19937& rng) {
             std::vector<glm::vec2> agents = Jittered(Grid(n, n, {0, 0}), 0.3f, rng);
             return WalkCosts(agents, Grid(n, 1, {-5, 0}));
         }},
        {"a file turned a right angle about its head", {100, 250},
         [](std::size_t n, std::mt19937& rng) {
             return WalkCosts(Jittered(Grid(n, 1, {0, 0}), 0.3f, rng), Grid(n, 1, {0, 0}, 1));
         }},
        {"a column 2 abreast exactly on its slots into a rank", {100, 250},
         [](std::size_t n, std::mt19937& rng) {
             return WalkCosts(Jittered(Grid(n, 2, {0, 0}), 0.0f, rng), Grid(n, n, {-float(n) / 2, -50}));
         }},
        {"soldiers bunched on nine spots onto a far rank", {100, 250},
         [](std::size_t n, std::mt19937&) {
             std::vector<glm::vec2> agents;
             for (std::size_t k = 0; k < n; ++k) agents.push_back({float(k % 3) * 20.0f, float(k / 3 % 3) * 20.0f});
             return WalkCosts(agents, Grid(n, n, {500, 1000}));
         }},
        {"soldiers all on one spot onto a far rank", {100, 250},
         [](std::size_t n, std::mt19937&) {
             return WalkCosts(std::vector<glm::vec2>(n, glm::vec2(0, 0)), Grid(n, n, {300, 800}));
         }},
        {"a crowd onto one long rank", {3, 100},
         [](std::size_t n, std::mt19937& rng) {
             std::uniform_real_distribution<float> scatter(0.0f, 30.0f);
             std::vector<glm::vec2> agents(n);
             for (glm::vec2& a : agents) a = {scatter(rng), scatter(rng)};
             return WalkCosts(agents, Grid(n, n, {-50, 100}));
         }},
        // Too wide to multiply by n + 1: bid on as they are, then finished by augmenting paths.
        {"costs too widely spread to scale", {3, 40},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, -(i64{1} << 55), i64{1} << 55, rng); }},
        // The same, with near-ties among each row's cheap columns: bidding unscaled leaves rows a step
        // off their cheapest column, and only the paths put them right.
        {"costs too widely spread to scale, one row dear and the others near-tied", {3, 4, 6},
         [](std::size_t n, std::mt19937& rng) {
             Costs costs = UniformCosts(n, 0, 3, rng);
             for (std::size_t c = 0; c < n; ++c) costs[(n - 1) * n + c] += i64{1} << 59;
             return costs;
         }, 20},
        // Too wide even to bid on: augmenting paths alone.
        {"costs too widely spread to price", {2, 3},
         [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, -(i64{1} << 60), i64{1} << 60, rng); }, 20},
        {"one cell", {1}, [](std::size_t n, std::mt19937& rng) { return UniformCosts(n, -9, 9, rng); }},
    };
    std::mt19937 rng(2718);
    for (const ExactCase& c : cases) {
        for (const std::size_t n : c.sizes) for (int trial = 0; trial < c.trials; ++trial) {
            const Problem problem = c.make(n, rng);
            const i64 least = HungarianTotal(problem.costs, n);
            const std::pair<std::string, std::vector<i64>> starts[] = {
                {"cold", {}}, {"warm", problem.start_prices}, {"wild prices", WildPrices(n, rng)}};
            for (const auto& [start_name, start] : starts) {
                if (start_name == "warm" && start.empty()) continue;
                SCOPED_TRACE(testing::Message() << c.name << ", n " << n << ", trial " << trial << ", " << start_name);
                std::vector<i32> row_of_column{7, 7, 7};  // stale content must be replaced
                const i64 total = SolveAssignment(problem.costs, n, row_of_column, start);

                EXPECT_EQ(total, least);
                ASSERT_EQ(row_of_column.size(), n);
                std::vector<bool> used(n, false);
                i64 sum = 0;
                for (std::size_t col = 0; col < n; ++col) {
                    const i32 row = row_of_column[col];
                    ASSERT_GE(row, 0);
                    ASSERT_LT(static_cast<std::size_t>(row), n);
                    EXPECT_FALSE(used[static_cast<std::size_t>(row)]) << "row " << row << " given twice";
                    used[static_cast<std::size_t>(row)] = true;
                    sum += problem.costs[static_cast<std::size_t>(row) * n + col];
                }
                EXPECT_EQ(sum, total);
            }
        }
    }
}

TEST(AssignmentSolver, SmallProblemsHaveKnownAnswers) {
    constexpr i64 HUGE_COST = i64{1} << 60;
    constexpr i64 WIDE_COST = i64{1} << 59;
    struct Case {
        const char* name;
        std::size_t n;
        Costs costs;
        std::vector<i64> start_prices;
        std::vector<i32> rows;
        i64 total;
    } cases[] = {
        {"nothing", 0, {}, {}, {}, 0},
        {"one cell", 1, {7}, {}, {0}, 7},
        {"one cell with a price", 1, {7}, {-1000}, {0}, 7},
        {"diagonal cheap", 2, {1, 2, 2, 1}, {}, {0, 1}, 2},
        {"anti-diagonal cheap", 2, {5, 1, 1, 5}, {}, {1, 0}, 2},
        {"anti-diagonal cheap, priced towards the diagonal", 2, {5, 1, 1, 5}, {1000000, -1000000}, {1, 0}, 2},
        {"greedy first row is wrong", 3, {1, 2, 100, 2, 100, 100, 100, 100, 1}, {}, {1, 0, 2}, 5},
        {"greedy first row is wrong, priced to keep it", 3, {1, 2, 100, 2, 100, 100, 100, 100, 1}, {99, 0, 0}, {1, 0, 2}, 5},
        {"negative costs", 2, {-5, 0, 0, -1}, {}, {0, 1}, -6},
        {"costs at the ends of the range", 2, {-HUGE_COST, HUGE_COST, HUGE_COST, -HUGE_COST}, {}, {0, 1}, -2 * HUGE_COST},
        // Too widely spread to scale: bid on as they are, which leaves the second row on column 2, a
        // step off its cheapest.
        {"costs too widely spread to scale, near-ties in the cheap columns", 3,
         {0, 0, 3, 3, 1, 2, WIDE_COST, WIDE_COST, WIDE_COST}, {}, {0, 1, 2}, WIDE_COST + 1},
        // Totals 299 and 300: bidding that stops before its step of 1 may end on either.
        {"the least total one below the next", 3, {223, 50, 140, 91, 114, 52, 197, 100, 159}, {}, {2, 0, 1}, 299},
        // Totals 488 and 489: bidding on costs scaled by n + 1 whose last step is 2 instead of 1 may
        // end on either.
        {"the least total one below the next, decided by the last step", 3,
         {96, 78, 294, 224, 257, 174, 286, 219, 186}, {}, {1, 0, 2}, 488},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<i32> rows;
        EXPECT_EQ(SolveAssignment(c.costs, c.n, rows, c.start_prices), c.total);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(AssignmentSolverDeathTest, RejectsACostOrPriceListOfTheWrongSize) {
    std::vector<i32> rows;
    const Costs three(3, 1);
    const Costs four(4, 1);
    const std::vector<i64> one_price{5};
    EXPECT_DEATH(SolveAssignment(three, 2, rows), "costs.size\\(\\) == n \\* n");
    EXPECT_DEATH(SolveAssignment(four, 2, rows, one_price), "start_prices.size\\(\\) in \\{0, n\\}");
}

}  // namespace
