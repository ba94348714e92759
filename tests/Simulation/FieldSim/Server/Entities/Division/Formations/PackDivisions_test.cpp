#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Division/Formations/Formation.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"

namespace {

// Only what the packing reads of a division: its formation's one-rank width and its centre of mass.
struct FakeDivision {
    Formation formation;
    glm::vec2 center;
    const Formation& GetFormation() const { return formation; }
    glm::vec2 GetCenterOfMass() const { return center; }
};

FakeDivision Div(i32 size, glm::vec2 center, float separation = 1.0f) {
    return {Formation({{0, 0}, {1, 0}}, size, separation), center};
}

constexpr float PACK_EPS = 1e-3f;

void ExpectSegmentNear(const Segment& actual, const Segment& expected) {
    EXPECT_NEAR(actual.a.x, expected.a.x, PACK_EPS);
    EXPECT_NEAR(actual.a.y, expected.a.y, PACK_EPS);
    EXPECT_NEAR(actual.b.x, expected.b.x, PACK_EPS);
    EXPECT_NEAR(actual.b.y, expected.b.y, PACK_EPS);
}

struct PackCase {
    const char* name;
    Segment front;
    std::vector<FakeDivision> divisions;
    std::vector<Segment> pieces;
};

TEST(PackDivisionSegments, SharesTheFrontAndOrdersByPosition) {
    const PackCase cases[] = {
        {"a capped division's leftover goes to the other",
         {{0, 0}, {100, 0}},
         {Div(30, {10, 5}), Div(200, {80, 5})},
         {{{0, 0}, {30, 0}}, {{30, 0}, {100, 0}}}},
        {"when all are capped the end of the front stays empty",
         {{0, 0}, {100, 0}},
         {Div(10, {0, 0}), Div(20, {100, 0})},
         {{{0, 0}, {10, 0}}, {{10, 0}, {30, 0}}}},
        {"the division nearer b stands nearer b",
         {{0, 0}, {60, 80}},
         {Div(200, {58, 78}), Div(200, {1, 1})},
         {{{30, 40}, {60, 80}}, {{0, 0}, {30, 40}}}},
        {"caps cascade over several passes",
         {{0, 0}, {100, 0}},
         {Div(20, {0, 0}), Div(7, {50, 0}, 5.0f), Div(100, {100, 0})},
         {{{0, 0}, {20, 0}}, {{20, 0}, {55, 0}}, {{55, 0}, {100, 0}}}},
        {"the others share one capped division's rest",
         {{0, 0}, {90, 0}},
         {Div(10, {0, 0}), Div(100, {45, 0}), Div(100, {90, 0})},
         {{{0, 0}, {10, 0}}, {{10, 0}, {50, 0}}, {{50, 0}, {90, 0}}}},
        {"one wide division takes the whole front", {{0, 0}, {30, 40}}, {Div(200, {0, 0})}, {{{0, 0}, {30, 40}}}},
        {"one narrow division takes its width from the start", {{0, 0}, {0, 100}}, {Div(20, {0, 90})}, {{{0, 0}, {0, 20}}}},
        {"no divisions", {{0, 0}, {100, 0}}, {}, {}},
        {"zero-length front", {{4, 4}, {4, 4}}, {Div(10, {0, 0}), Div(10, {5, 5})}, {}},
        {"non-finite front", {{0, 0}, {std::numeric_limits<float>::infinity(), 0}}, {Div(10, {0, 0})}, {}},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Segment> pieces = PackDivisionSegments(c.front, c.divisions);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "division " << i);
            ExpectSegmentNear(pieces[i], c.pieces[i]);
        }
    }
}

TEST(PackDivisions, PairsEveryIdWithItsDivisionsPiece) {
    const Segment front({0, 0}, {100, 0});
    const std::vector<FakeDivision> divisions = {Div(200, {95, 3}), Div(200, {5, 3})};
    const std::vector<u32> ids = {7, 3};
    const auto pairs = PackDivisions(front, divisions, ids);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, 7u);
    ExpectSegmentNear(pairs[0].second, {{50, 0}, {100, 0}});
    EXPECT_EQ(pairs[1].first, 3u);
    ExpectSegmentNear(pairs[1].second, {{0, 0}, {50, 0}});

    EXPECT_TRUE(PackDivisions(Segment({1, 1}, {1, 1}), divisions, ids).empty());
}

TEST(PackDivisionsDeathTest, RejectsDivisionsWithoutIds) {
    const std::vector<FakeDivision> divisions = {Div(10, {0, 0}), Div(10, {5, 0})};
    const std::vector<u32> ids = {1};
    EXPECT_DEATH(PackDivisions(Segment({0, 0}, {10, 0}), divisions, ids), "divisions.size\\(\\) == ids.size\\(\\)");
}

// Random fronts and divisions: the pieces must lie end to end along the front from its start, never
// exceed a division's width or the front, fill the front when the divisions could, and stand in the
// order that walks least.
TEST(PackDivisionSegments, PiecesAreContiguousCappedAndLeastWalking) {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(-200.0f, 200.0f), sep(0.5f, 3.0f), len(0.01f, 400.0f);
    std::uniform_int_distribution<int> size(0, 120), count(1, 6);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = trial < 380 ? count(rng) : 40 + trial % 20;  // a few large groups too
        const glm::vec2 a{coord(rng), coord(rng)};
        const float angle = coord(rng);
        const Segment front(a, a + glm::vec2(std::cos(angle), std::sin(angle)) * len(rng));
        std::vector<FakeDivision> divisions;
        for (int i = 0; i < n; ++i) divisions.push_back(Div(size(rng), {coord(rng), coord(rng)}, sep(rng)));
        SCOPED_TRACE(testing::Message() << "trial " << trial << " with " << n << " divisions");

        const std::vector<Segment> pieces = PackDivisionSegments(front, divisions);
        ASSERT_EQ(pieces.size(), size_t(n));

        const float length = front.Length();
        float caps = 0.0f, total = 0.0f;
        std::vector<int> order(n);
        std::iota(order.begin(), order.end(), 0);
        const glm::vec2 dir = front.Direction();
        auto along = [&](glm::vec2 p) { return (p.x - a.x) * dir.x + (p.y - a.y) * dir.y; };
        std::sort(order.begin(), order.end(), [&](int l, int r) {
            const float sl = along(pieces[l].a), sr = along(pieces[r].a);
            return sl != sr ? sl < sr : along(pieces[l].b) < along(pieces[r].b);
        });
        glm::vec2 next = a;
        for (int i : order) {
            EXPECT_EQ(pieces[i].a, next) << "piece of division " << i << " does not start where the last ended";
            next = pieces[i].b;
            const float width = pieces[i].Length();
            const float cap = divisions[i].formation.GetMaxWidth();
            EXPECT_LE(width, cap + PACK_EPS);
            caps += cap;
            total += width;
        }
        EXPECT_LE(total, length + PACK_EPS * length);
        if (caps >= length) {
            EXPECT_NEAR(total, length, PACK_EPS * std::max(1.0f, length));
        }

        if (n > 6) continue;
        // Division order[k] stands on place k; no other order may be cheaper.
        std::vector<glm::vec2> centres(n);
        const float step = length / float(n);
        for (int k = 0; k < n; ++k) {
            const glm::vec2 from = a + dir * (float(k) * step), to = a + dir * (float(k + 1) * step);
            centres[k] = (from + to) * 0.5f;
        }
        auto cost_of = [&](const std::vector<int>& place_of) {
            i64 sum = 0;
            for (int i = 0; i < n; ++i) sum += DistanceCost(divisions[i].center, centres[place_of[i]]);
            return sum;
        };
        std::vector<int> chosen(n);
        for (int k = 0; k < n; ++k) chosen[order[k]] = k;
        std::vector<int> perm(n);
        std::iota(perm.begin(), perm.end(), 0);
        i64 best = std::numeric_limits<i64>::max();
        do best = std::min(best, cost_of(perm));
        while (std::next_permutation(perm.begin(), perm.end()));
        EXPECT_EQ(cost_of(chosen), best);
    }
}

}  // namespace
