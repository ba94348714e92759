#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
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

// A division of `size` soldiers one `separation` apart; its front runs along `front_direction`.
FakeDivision Div(i32 size, glm::vec2 center, float separation = 1.0f, glm::vec2 front_direction = {1, 0}) {
    return {Formation({{0, 0}, front_direction}, size, separation), center};
}

constexpr float PACK_EPS = 1e-3f;

void ExpectSegmentNear(const Segment& actual, const Segment& expected) {
    EXPECT_NEAR(actual.a.x, expected.a.x, PACK_EPS);
    EXPECT_NEAR(actual.a.y, expected.a.y, PACK_EPS);
    EXPECT_NEAR(actual.b.x, expected.b.x, PACK_EPS);
    EXPECT_NEAR(actual.b.y, expected.b.y, PACK_EPS);
}

// Whether the ways p→q and r→s cross at a point inside both (worked out here, not taken from the code
// under test).
bool WaysMeetInside(glm::vec2 p, glm::vec2 q, glm::vec2 r, glm::vec2 s) {
    auto side = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        const double turn = (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
        return (turn > 0.0) - (turn < 0.0);
    };
    return side(p, q, r) * side(p, q, s) < 0 && side(r, s, p) * side(r, s, q) < 0;
}

// Every pair of ways, from the centres of mass to the middles of the pieces as laid, that cross.
std::vector<std::pair<std::size_t, std::size_t>> CrossingWays(const std::vector<FakeDivision>& divisions,
                                                              const std::vector<Segment>& pieces) {
    std::vector<std::pair<std::size_t, std::size_t>> crossing;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            if (WaysMeetInside(divisions[i].center, pieces[i].Midpoint(), divisions[j].center, pieces[j].Midpoint()))
                crossing.emplace_back(i, j);
    return crossing;
}

std::string Listed(const std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    std::string text;
    for (const auto& [i, j] : pairs) text += " (" + std::to_string(i) + ", " + std::to_string(j) + ")";
    return text;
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
// exceed a division's width or the front, fill the front when the divisions could, and stand in an
// order that sends no division across another's way.
TEST(PackDivisionSegments, PiecesAreContiguousCappedAndNeverCrossEachOthersWay) {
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

        EXPECT_EQ(Listed(CrossingWays(divisions, pieces)), "") << "ways to the middles of the pieces that cross";
    }
}

// An army's line as the battle has it: divisions side by side on a front along +x, their centres of
// mass half their depth behind it, and the depths unequal (so the centres do not lie on one line).
std::vector<FakeDivision> ArmyLine() {
    const float half_depths[] = {10.8f, 10.8f, 11.5f, 11.5f, 13.0f, 9.0f, 12.0f, 11.0f, 10.8f, 10.8f};
    std::vector<FakeDivision> line;
    for (int i = 0; i < 10; ++i) {
        FakeDivision d = Div(120, {4.5f * float(i) + 2.25f, half_depths[i]}, 0.9f);
        d.formation = Formation({{4.5f * float(i), 0}, {4.5f * float(i) + 4.5f, 0}}, 120, 0.9f);
        line.push_back(d);
    }
    return line;
}

glm::vec2 Turned(glm::vec2 p, glm::vec2 about, float degrees) {
    const float r = degrees * 3.14159265f / 180.0f;
    const glm::vec2 d = p - about;
    return about + glm::vec2(d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r));
}

// The army's front (0, 0)-(45, 0) turned about the army's centre: no two ways (from a centre of mass
// to the middle of the piece) cross, and the divisions keep their order along the new front, or reverse
// it when it turns by more than a quarter (either on a quarter turn itself). By the least total squared
// distance from the centres themselves, a turn near a quarter ordered them by their depth and sent
// them through each other. Near a quarter turn two neighbours of unequal depth may trade places (their
// ways would cross otherwise); further from it the order holds exactly.
TEST(PackDivisionSegments, ALineTurnedByAnyAngleKeepsItsOrderWithoutCrossing) {
    const std::vector<FakeDivision> line = ArmyLine();
    const int n = int(line.size());
    glm::vec2 centre(0.0f);
    for (const FakeDivision& d : line) centre += d.center / float(n);
    enum Order { KEPT, REVERSED, EITHER };
    const struct Turn {
        float degrees;
        Order order;
        bool exact; // every neighbour keeps its place in that order
    } turns[] = {{0, KEPT, true},        {30, KEPT, true},     {45, KEPT, true},     {-45, KEPT, true},
                 {80, KEPT, false},      {89.5f, KEPT, false}, {90, EITHER, false},  {-90, EITHER, false},
                 {100, REVERSED, false}, {135, REVERSED, true}, {180, REVERSED, true}, {-135, REVERSED, true}};
    for (const bool through_centre : {false, true}) {
        for (const Turn& t : turns) {
            SCOPED_TRACE(testing::Message() << t.degrees << " degrees" << (through_centre ? ", front through the centre" : ""));
            Segment front(Turned({0, 0}, centre, t.degrees), Turned({45, 0}, centre, t.degrees));
            if (through_centre) front = front.Translated(centre - front.Midpoint());
            const std::vector<Segment> pieces = PackDivisionSegments(front, line);
            ASSERT_EQ(pieces.size(), line.size());

            EXPECT_EQ(Listed(CrossingWays(line, pieces)), "") << "ways that cross";

            // Places along the new front: the line's two ends stand at its two ends.
            const glm::vec2 dir = front.Direction();
            auto place = [&](int i) {
                int before = 0;
                for (int j = 0; j < n; ++j) before += glm::dot(pieces[j].a - pieces[i].a, dir) < 0.0f ? 1 : 0;
                return before;
            };
            const bool kept = place(0) < n / 3 && place(n - 1) >= n - n / 3;
            const bool reversed = place(n - 1) < n / 3 && place(0) >= n - n / 3;
            EXPECT_TRUE(t.order == KEPT ? kept : t.order == REVERSED ? reversed : kept || reversed)
                << "places of the first and last division: " << place(0) << ", " << place(n - 1);
            if (!t.exact) continue;
            for (int i = 0; i < n; ++i) EXPECT_EQ(place(i), t.order == KEPT ? i : n - 1 - i) << "division " << i;
        }
    }
}

// Where the least squared distance still sends two divisions across each other's way, they swap
// places: two divisions close together, one a little behind the other, with a short front off to their
// side (the one in front would walk to the far place across the other's way); and a column standing
// across the middle of the front, where every order is equally cheap. The pieces are laid end to end
// at the divisions' own widths, so their middles are not the centres of equal places: an order whose
// ways to equal places miss each other, or a swap that uncrosses them there, could still send two
// divisions through each other on the way to their pieces (the last two cases).
TEST(PackDivisionSegments, DivisionsWhoseWaysWouldCrossSwapPlaces) {
    const struct Case {
        const char* name;
        Segment front;
        std::vector<FakeDivision> divisions;
    } cases[] = {
        {"a pair beside a short front", {{-10.5f, 0}, {-8.5f, 0}}, {Div(5, {0, 1}), Div(5, {0.1f, 2})}},
        {"a column of four across the front's middle",
         {{-20, 0}, {20, 0}},
         {Div(10, {0, -30}), Div(10, {0, -10}), Div(10, {0, 10}), Div(10, {0, 30})}},
        {"a line sent to a turned front 1.5 times its width that passes through it",
         {{-52, -42}, {95, 26.5f}},
         {Div(36, {0, 0}), Div(36, {40, 0}), Div(36, {80, 0})}},
        {"two whose swap for equal places crosses on the pieces", {{0, 60}, {68, 60}}, {Div(6, {1, 6}), Div(2, {8, 33})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Segment> pieces = PackDivisionSegments(c.front, c.divisions);
        ASSERT_EQ(pieces.size(), c.divisions.size());
        EXPECT_EQ(Listed(CrossingWays(c.divisions, pieces)), "") << "ways that cross";
    }
}

// No two ways, to the middles of the pieces as finally laid, cross over random armies (2 to 10
// divisions of mixed widths, in a line or scattered, facing anywhere) sent to fronts 0.5 to 4 times
// their one-rank width, at any angle and distance.
TEST(PackDivisionSegments, NoTwoWaysToThePiecesAsLaidCrossOnAnyFront) {
    std::mt19937 rng(38);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> count(2, 10), size(4, 160);
    const float two_pi = 6.2831853f;
    int crossed = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = count(rng);
        const bool in_line = trial % 2 == 0;
        const float army_turn = two_pi * unit(rng);
        const glm::vec2 along{std::cos(army_turn), std::sin(army_turn)};
        std::vector<FakeDivision> divisions;
        float total = 0.0f, next = 0.0f;
        for (int i = 0; i < n; ++i) {
            const float separation = 0.5f + 1.5f * unit(rng);
            const int soldiers = size(rng);
            const float width = float(soldiers) * separation;
            // In line: side by side along the army's front, a little before or behind it; else anywhere
            // in a square 400 wide, facing its own way.
            const glm::vec2 place = in_line ? along * (next + width / 2.0f) + glm::vec2(-along.y, along.x) * (8.0f * unit(rng) - 4.0f)
                                            : glm::vec2(400.0f * unit(rng) - 200.0f, 400.0f * unit(rng) - 200.0f);
            const float facing = two_pi * unit(rng);
            divisions.push_back(Div(soldiers, place, separation, in_line ? along : glm::vec2(std::cos(facing), std::sin(facing))));
            next += width + 2.0f;
            total += width;
        }
        glm::vec2 middle(0.0f);
        for (const FakeDivision& d : divisions) middle += d.center / float(n);
        const float length = total * (0.5f + 3.5f * unit(rng));
        const float turn = two_pi * unit(rng), bearing = two_pi * unit(rng);
        const glm::vec2 dir{std::cos(turn), std::sin(turn)};
        const glm::vec2 centre = middle + glm::vec2(std::cos(bearing), std::sin(bearing)) * (3.0f * total * unit(rng));
        const Segment front(centre - dir * (length / 2.0f), centre + dir * (length / 2.0f));

        const std::vector<Segment> pieces = PackDivisionSegments(front, divisions);
        ASSERT_EQ(pieces.size(), divisions.size());
        const auto crossing = CrossingWays(divisions, pieces);
        if (crossing.empty()) continue;
        ADD_FAILURE() << "trial " << trial << ", " << n << " divisions" << (in_line ? " in line" : "") << ", front "
                      << length / total << " times their width: ways cross:" << Listed(crossing);
        if (++crossed == 5) break;  // enough to see what goes wrong
    }
}

}  // namespace
