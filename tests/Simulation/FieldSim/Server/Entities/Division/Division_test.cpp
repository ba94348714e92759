/*
 * Exercises the Division component directly, without the command queue: the statistics UpdateStats
 * derives from agent states, the facing front GetFacingSegment builds toward a target, and the
 * order pipeline of PrepareCommand, TakeSnapshot, ComputeReformSlots and OnCommand. The slot
 * assignment is held to optimal cost, finite distinct slots on broken input, a bounded amount of
 * work at the size cap, and equal results when run concurrently on copied snapshots. Deploy and
 * the ImGui debug view close the file; the view is captured as text through a headless context and
 * matched line by line.
 */
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "DivisionFixtures.h"
#include "Engine/Log.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/AssignmentSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/HungarianSolver.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/StartPrices.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/FloatSpecials.h"
#include "support/HeadlessGuiContext.h"
#include "support/Vec2Checks.h"

namespace {

using namespace divtest;

// Drops the z coordinate of the position component; the division works in the plane.
glm::vec2 PositionOf(const ecs::registry& reg, ecs::entity agent)
{
    const auto& p = reg.get<component::position>(agent);
    return {p.x, p.y};
}

// Used only to normalise the centre-to-target direction in the facing test.
float Dot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }

// --- Statistics -----------------------------------------------------------------------------------

TEST(Division, StatisticsMoveTheDeadBehindTheLivingAndCountOnlyTheLiving)
{
    // Five agents named P to T in list order; after the calls below P is idle, R moving and far
    // away, T fighting, and Q and S dead.
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 5});
    Division& d = w.reg.get<Division>(div);
    const std::vector<ecs::entity> a = d.GetAgents(); // P, Q, R, S, T
    MakeIdle(w.reg, a[0]);
    MakeMoving(w.reg, a[2]);
    MakeFighting(w.reg, a[4]);
    MoveOutOfFormation(w.reg, a[2]);
    Kill(w.reg, a[1]);
    Kill(w.reg, a[3]);

    d.UpdateStats(w.reg);

    // The expected list matches trading the first dead agent a[1] with the last living one a[4],
    // which leaves a[3] and a[1] at the back; the living do not keep their relative order here.
    EXPECT_EQ(d.GetAgents(), (std::vector<ecs::entity>{a[0], a[4], a[2], a[3], a[1]}));
    EXPECT_EQ(d.GetAliveCount(), 3);
    EXPECT_EQ(d.GetDeadCount(), 2);
    EXPECT_EQ(d.GetIdleCount(), 1);
    EXPECT_EQ(d.GetInCombatCount(), 1);
    EXPECT_EQ(d.GetMovingCount(), 1);
    EXPECT_EQ(d.GetInFormationCount(), 2); // P and T stand on their slots, R is far away
    // The centre of mass averages the three living agents only; the dead Q and S play no part.
    const glm::vec2 mean = (PositionOf(w.reg, a[0]) + PositionOf(w.reg, a[2]) + PositionOf(w.reg, a[4])) / 3.0f;
    EXPECT_VEC_NEAR(d.GetCenterOfMass(), mean);
}

// With no one alive there is nothing to average, so the centre must stay at its last value instead
// of turning into a division by zero.
TEST(Division, ADivisionWhoseLastAgentDiesKeepsItsCentreAndCountsNothing)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 2, .front = {{10, 10}, {12, 10}}});
    Division& d = w.reg.get<Division>(div);
    Arrange(w.reg, div, {.alive = 2, .idle = 2, .in_formation = 2});
    const glm::vec2 centre = d.GetCenterOfMass();
    ASSERT_EQ(d.GetIdleCount(), 2);

    for (ecs::entity a : d.GetAgents()) Kill(w.reg, a);
    d.UpdateStats(w.reg);

    EXPECT_TRUE(d.IsDead());
    EXPECT_EQ(d.GetAliveCount(), 0);
    EXPECT_EQ(d.GetIdleCount() + d.GetInCombatCount() + d.GetMovingCount() + d.GetInFormationCount(), 0);
    EXPECT_EQ(d.GetCenterOfMass(), centre);
    // A second refresh on an all-dead division must also leave the centre untouched.
    d.UpdateStats(w.reg); // and again, with nobody left to look at
    EXPECT_EQ(d.GetCenterOfMass(), centre);
}

// --- Facing front ---------------------------------------------------------------------------------

TEST(Division, FacingFrontTurnsTheRanksAwayFromTheTargetAroundTheCentre)
{
    struct Case {
        const char* name;
        glm::vec2 target;
    };
    // Targets on every side of the centre plus a diagonal one, and one only a hundredth of a unit
    // off in x, so the normalised direction is checked where the distance is small but not zero.
    const Case cases[] = {
        {"ahead", {5.0f, -40.0f}}, {"behind", {5.0f, 60.0f}},   {"to the right", {80.0f, 1.0f}},
        {"to the left", {-70.0f, 1.0f}}, {"diagonal", {35.0f, 31.0f}}, {"very near", {5.01f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimTestWorld w;
        // 20 agents, 10 columns: the front is 10 long and the formation 2 deep.
        const ecs::entity div = MakeDivision(w.reg, {.agents = 20, .front = {{0, 0}, {10, 0}}});
        const Division& d = w.reg.get<Division>(div);
        const glm::vec2 g = d.GetCenterOfMass();
        // Unit vector from the division's centre toward the target; the expected normal is its
        // negation.
        const glm::vec2 dir = (c.target - g) / std::sqrt(Dot(c.target - g, c.target - g));

        const Segment front = d.GetFacingSegment(c.target);

        // Turning keeps the front's length: 10 columns at a separation of 1 give 10 units
        // whichever way it faces.
        EXPECT_NEAR(front.Length(), 10.0f, EPS);
        EXPECT_VEC_NEAR(front.Normal(), -dir);                    // ranks extend away from the target
        EXPECT_VEC_NEAR(front.Midpoint(), g + dir * 1.0f);        // half a depth nearer the target
        // Fitting a copy of the formation to the new front checks the rotation pivots on the
        // centre, leaving the live formation as it was.
        Formation turned = d.GetFormation();
        turned.FitToSegment(front);
        EXPECT_VEC_NEAR(turned.GetCenter(), g);                   // the rectangle stays where it was
    }
}

TEST(Division, FacingATargetOnTheOwnCentreKeepsTheCurrentFacing)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 20, .front = {{0, 0}, {10, 0}}});
    const Division& d = w.reg.get<Division>(div);
    const Segment current = d.GetFormation().GetSegment();

    // Two degenerate targets: the centre itself, whose direction is the zero vector, and one with
    // a NaN coordinate; both must give a finite front with the current direction and length.
    for (const glm::vec2 target : {d.GetCenterOfMass(), glm::vec2(NaN, 3.0f)}) {
        const Segment front = d.GetFacingSegment(target);
        ASSERT_TRUE(IsFinite(front.a) && IsFinite(front.b));
        EXPECT_VEC_NEAR(front.Direction(), current.Direction());
        EXPECT_NEAR(front.Length(), current.Length(), EPS);
        Formation same = d.GetFormation();
        same.FitToSegment(front);
        EXPECT_VEC_NEAR(same.GetCenter(), d.GetCenterOfMass());
    }
}

// An attack on a division standing exactly on the own centre used to turn a zero vector into a NaN
// front; the slot assignment then converted NaN distances to integers.
TEST(Division, AttackSlotsForATargetOnTheOwnCentreAreFiniteAndDistinct)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 12, .front = {{0, 0}, {6, 0}}});
    Division& d = w.reg.get<Division>(div);
    // The division attacks itself, so the facing target below is exactly its own centre.
    d.PrepareCommand(SimCommandDivisionAttack{div, div});

    // The snapshot is taken after PrepareCommand, the order the other slot tests also keep.
    const AgentSlots slots = Division::ComputeReformSlots(d.TakeSnapshot(w.reg), d.GetFacingSegment(d.GetCenterOfMass()));

    ASSERT_EQ(slots.size(), 12u);
    std::set<std::pair<float, float>> places;
    for (const auto& [agent, slot] : slots) {
        EXPECT_TRUE(IsFinite(slot));
        places.insert({slot.x, slot.y});
    }
    // Twelve distinct coordinate pairs mean no two agents were sent to the same place.
    EXPECT_EQ(places.size(), 12u);
}

// --- Orders: preparation, snapshot, slots ---------------------------------------------------------

TEST(Division, ReformOfSevenSurvivorsAssignsSevenDistinctSlots)
{
    SimTestWorld w;
    // Size 10 on a front 3 wide: 3 columns.
    const ecs::entity div = MakeDivision(w.reg, {.agents = 10, .front = {{0, 0}, {3, 0}}});
    Division& d = w.reg.get<Division>(div);
    ASSERT_EQ(d.GetFormation().GetCols(), 3);
    Arrange(w.reg, div, {.alive = 7, .idle = 7, .in_formation = 7});

    const SimCommandDivisionReform reform{div, {{20, 20}, {23, 20}}};
    // Preparing the reform shrinks the formation to the seven living agents while keeping its
    // three columns.
    d.PrepareCommand(reform);
    EXPECT_EQ(d.GetFormation().GetSize(), 7);
    EXPECT_EQ(d.GetFormation().GetCols(), 3);

    // The snapshot holds only the living agents, in the division's list order, each with its
    // current position.
    const DivisionSnapshot snapshot = d.TakeSnapshot(w.reg);
    ASSERT_EQ(snapshot.m_agents.size(), 7u);
    ASSERT_EQ(snapshot.m_positions.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(snapshot.m_agents[i], d.GetAgents()[i]);
        EXPECT_EQ(snapshot.m_positions[i], PositionOf(w.reg, d.GetAgents()[i]));
    }

    // The expected places come from a copy of the prepared formation fitted to the new front, so
    // the pairs must match those positions exactly and in slot order.
    const AgentSlots slots = Division::ComputeReformSlots(snapshot, reform.formation);
    Formation expected = d.GetFormation();
    expected.FitToSegment(reform.formation);
    const std::vector<glm::vec2> places = expected.GetSlotPositions();
    ASSERT_EQ(slots.size(), 7u);
    std::set<ecs::entity> agents;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        EXPECT_EQ(slots[s].second, places[s]); // one entry per slot, in slot order
        agents.insert(slots[s].first);
    }
    // Every living agent from the snapshot appears in exactly one pair.
    EXPECT_EQ(agents, std::set<ecs::entity>(snapshot.m_agents.begin(), snapshot.m_agents.end()));
}

// Agents standing exactly on the slots of the new front, in shuffled order, are each given the slot
// they stand on: any other assignment costs more.
TEST(Division, SlotAssignmentLeavesAgentsThatStandOnSlotsWhereTheyAre)
{
    // Twelve slots on a four-unit front; the same segment is the target front below, so the slots
    // do not move.
    Formation formation({{5, 5}, {9, 5}}, 12, 1.0f);
    const std::vector<glm::vec2> places = formation.GetSlotPositions();
    DivisionSnapshot snapshot;
    snapshot.m_formation = formation;
    // A permutation of 0 to 11: the k-th agent gets id 100 + order[k] and stands on slot order[k],
    // so each id names its own slot, e.g. the first agent is 107 on slot 7.
    const std::size_t order[] = {7, 2, 11, 0, 5, 9, 1, 3, 10, 6, 4, 8};
    for (std::size_t k = 0; k < 12; ++k) {
        snapshot.m_agents.push_back(ecs::make_entity(static_cast<u32>(100 + order[k]), 0));
        snapshot.m_positions.push_back(places[order[k]]);
    }

    // Every agent already on a slot costs zero, so any other assignment is dearer and the result
    // is forced.
    const AgentSlots slots = Division::ComputeReformSlots(snapshot, formation.GetSegment());

    ASSERT_EQ(slots.size(), 12u);
    for (std::size_t s = 0; s < 12; ++s) {
        EXPECT_EQ(slots[s].first, ecs::make_entity(static_cast<u32>(100 + s), 0)) << "slot " << s;
        EXPECT_EQ(slots[s].second, places[s]);
    }
}

// Small problems against every permutation: the assignment's total cost is the least there is.
TEST(Division, SlotAssignmentIsOptimalOnSmallScatteredDivisions)
{
    for (u32 seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // Seeds 1 to 6 give n = 3, 4, 5, 6, 2 and 3 agents.
        const std::size_t n = 2 + seed % 5; // 3 … 6 agents
        Formation formation({{0, 0}, {3, 0}}, static_cast<i32>(n), 1.0f);
        DivisionSnapshot snapshot;
        snapshot.m_formation = formation;
        // A deterministic xorshift sequence per seed; each draw maps state % 2000 into 0 to 19.99
        // and then shifts it to -10 to 9.99.
        u32 state = seed * 2654435761u;
        auto next = [&] {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return static_cast<float>(state % 2000) / 100.0f - 10.0f;
        };
        for (std::size_t k = 0; k < n; ++k) {
            // Entity index k is also the index of that agent's position, which lets to_index
            // recover positions from the returned agents.
            snapshot.m_agents.push_back(ecs::make_entity(static_cast<u32>(k), 0));
            snapshot.m_positions.emplace_back(next(), next());
        }
        const Segment front{{2, 7}, {5, 9}};
        Formation fitted = formation;
        fitted.FitToSegment(front);
        const std::vector<glm::vec2> places = fitted.GetSlotPositions();

        const AgentSlots slots = Division::ComputeReformSlots(snapshot, front);
        ASSERT_EQ(slots.size(), n);
        i64 got = 0;
        for (std::size_t s = 0; s < n; ++s)
            got += DistanceCost(snapshot.m_positions[ecs::to_index(slots[s].first)], slots[s].second);

        // Brute force over all n! orders, at most 720 for six agents; perm[s] is the agent placed
        // on slot s.
        std::vector<std::size_t> perm(n);
        for (std::size_t k = 0; k < n; ++k) perm[k] = k;
        i64 best = std::numeric_limits<i64>::max();
        do {
            i64 total = 0;
            for (std::size_t s = 0; s < n; ++s) total += DistanceCost(snapshot.m_positions[perm[s]], places[s]);
            best = std::min(best, total);
        } while (std::next_permutation(perm.begin(), perm.end()));
        // Only totals are compared, since more than one assignment can reach the least cost.
        EXPECT_EQ(got, best);
    }
}

TEST(Division, SlotAssignmentCopesWithBrokenPositionsAndMismatchedCounts)
{
    struct Case {
        const char* name;
        std::vector<glm::vec2> positions;
        i32 formation_size;
        std::size_t expected_pairs;
    };
    // Broken positions, unequal counts and an empty division; the expected number of pairs is the
    // smaller of agents and slots, e.g. two agents and five slots give two pairs.
    const Case cases[] = {
        {"a NaN and an infinite position", {{0, 0}, {NaN, 1}, {1, std::numeric_limits<float>::infinity()}, {2, 2}}, 4, 4},
        {"more slots than agents", {{0, 0}, {1, 1}}, 5, 2},
        {"more agents than slots", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 3, 3},
        {"nobody", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DivisionSnapshot snapshot;
        snapshot.m_formation = Formation({{0, 0}, {10, 0}}, c.formation_size, 1.0f);
        for (std::size_t k = 0; k < c.positions.size(); ++k) {
            snapshot.m_agents.push_back(ecs::make_entity(static_cast<u32>(k), 0));
            snapshot.m_positions.push_back(c.positions[k]);
        }

        const AgentSlots slots = Division::ComputeReformSlots(snapshot, {{0, 0}, {10, 0}});

        ASSERT_EQ(slots.size(), c.expected_pairs);
        std::set<ecs::entity> agents;
        std::set<std::pair<float, float>> places;
        for (const auto& [agent, slot] : slots) {
            agents.insert(agent);
            places.insert({slot.x, slot.y});
            EXPECT_TRUE(IsFinite(slot));
        }
        // Each agent and each slot is used at most once, and every slot handed out is finite.
        EXPECT_EQ(agents.size(), c.expected_pairs);
        EXPECT_EQ(places.size(), c.expected_pairs);
    }
}

// The size cap's reason: the re-form plan of the largest division, in every layout an order makes,
// ends well inside the 15 ticks (500 ms) its order waits, on one core, where the order's tick waits
// for it. A timed check would fail on a loaded machine, so the plan is held to its work instead, which
// no machine or load changes: the costs it builds and the reduced costs its solve computes. In the
// Release build on one core of the shared build machine, under load, a plan takes 1.1 to 3.7 ns of
// processor time per unit of that work (BM_ReformLayouts with its work counter), so PLAN_WORK is
// about 22 to 74 ms, within a tenth of the wait. The cap's own worst layout (a file turned about its
// head) needs 17.3 million; a cap of 1,100 would need 25 million, and the smoke test's 4,000 far
// more.
TEST(Division, TheLargestDivisionPlansEveryReformWithinTheOrdersWait)
{
    // Upper bound on matrix entries built plus reduced costs computed, the work measure the
    // comment above ties to the wait.
    constexpr u64 PLAN_WORK = 20'000'000;
    const i32 n = Division::MAX_SLOT_ASSIGNMENT_SIZE;
    std::mt19937 rng(77);
    // Slots of a cap-sized formation on the given front, each jittered by up to 0.3 units per
    // axis; the fixed seed keeps the layouts the same on every run.
    const auto in_formation = [&](const Segment& front) {
        std::uniform_real_distribution<float> off(-0.3f, 0.3f);
        std::vector<glm::vec2> positions = Formation(front, n, 1.0f).GetSlotPositions();
        for (glm::vec2& p : positions) p += glm::vec2(off(rng), off(rng));
        return positions;
    };
    // Standing exactly on the slots of a formation on `front`.
    const auto exactly = [&](const Segment& front) { return Formation(front, n, 1.0f).GetSlotPositions(); };
    // Positions uniform over a square of the given side, with no relation to any formation.
    const auto scattered = [&](float side) {
        std::uniform_real_distribution<float> scatter(0.0f, side);
        std::vector<glm::vec2> positions(static_cast<std::size_t>(n));
        for (glm::vec2& p : positions) p = {scatter(rng), scatter(rng)};
        return positions;
    };
    const Segment block({0, 0}, {40, 0});
    // A front as long as the division has agents, so at a separation of 1 it holds one rank.
    const float w = static_cast<float>(n);  // one rank's width
    const Segment rank({0, 0}, {w, 0});
    // A front one unit long gives a single file.
    const Segment file({0, 0}, {1, 0});
    std::vector<glm::vec2> nine_spots;
    for (i32 k = 0; k < n; ++k) {
        // Agents stacked on a 3 by 3 grid of points 20 apart: k % 3 picks the column and k / 3 % 3
        // the row, e.g. k = 10 lands on (20, 0).
        nine_spots.push_back({static_cast<float>(k % 3) * 20.0f, static_cast<float>(k / 3 % 3) * 20.0f});
    }
    // Every agent on the same point, so all distances to a slot tie.
    const std::vector<glm::vec2> one_spot(static_cast<std::size_t>(n), glm::vec2(0, 0));
    const glm::vec2 centre = Formation(block, n, 1.0f).GetCenter();
    // Quarter turn of a point about the block's centre, used to build a front rotated in place.
    const auto turned = [centre](glm::vec2 p) { return centre + glm::vec2(-(p.y - centre.y), p.x - centre.x); };
    struct Layout {
        const char* name;
        std::vector<glm::vec2> positions;
        Segment front;
    };
    const Layout layouts[] = {
        {"scattered onto a block", scattered(120.0f), {{200, 40}, {240, 40}}},
        {"a block onto a block 300 units ahead", in_formation(block), block.Translated({0, -300})},
        {"a block turned about its centre", in_formation(block), {turned(block.a), turned(block.b)}},
        {"a block 300 units away and turned", in_formation(block), {{300, 150}, {300, 175}}},
        {"scattered onto a rank 150 wide", scattered(60.0f), {{-45, 100}, {105, 100}}},
        {"a rank into a single file beside its end", in_formation(rank), {{-5, 0}, {-4, 0}}},
        {"a single file turned about its head", in_formation(file), {{0, 0}, {0, 1}}},
        {"a column 2 abreast exactly on its slots into a rank 50 ahead", exactly({{0, 0}, {2, 0}}),
         {{-w / 2, -50}, {w / 2, -50}}},
        {"a block into a single file beside it", in_formation(block), {{60, 0}, {61, 0}}},
        {"a rank exactly on its slots into a column 2 abreast", exactly(rank), {{w / 2 - 1, -10}, {w / 2 + 1, -10}}},
        {"nine spots onto a rank 1,000 units off", nine_spots, {{500, 1000}, {500 + w, 1000}}},
        {"a block into a rank just ahead", in_formation(block), {{20 - w / 2, -5}, {20 + w / 2, -5}}},
        {"one spot onto a rank 800 units off", one_spot, {{300, 800}, {300 + w, 800}}},
        {"one spot onto a block", one_spot, {{100, 100}, {140, 100}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        DivisionSnapshot snapshot;
        // The starting formation is always the cap-sized block, whatever the positions; only its
        // fit to each layout's front differs.
        snapshot.m_formation = Formation(block, n, 1.0f);
        for (std::size_t k = 0; k < layout.positions.size(); ++k) {
            snapshot.m_agents.push_back(ecs::make_entity(static_cast<u32>(k), 0));
            snapshot.m_positions.push_back(layout.positions[k]);
        }
        // The plan's solve as ComputeReformSlots makes it, with what it did.
        Formation fitted = snapshot.m_formation;
        fitted.FitToSegment(layout.front);
        const std::vector<glm::vec2> slots = fitted.GetSlotPositions();
        ASSERT_EQ(slots.size(), layout.positions.size());
        AssignmentWork work;
        std::vector<i32> agent_of_slot;
        const i64 total = SolveAssignment(DistanceCostMatrix(layout.positions, slots), slots.size(), agent_of_slot,
                                          StartPrices(layout.positions, slots), &work);

        // The cost matrix holds one entry per agent and slot, n squared in all.
        const u64 costs_built = static_cast<u64>(n) * static_cast<u64>(n);
        EXPECT_LE(costs_built + work.reduced_costs, PLAN_WORK);
        // And it is the plan the division makes.
        const AgentSlots plan = Division::ComputeReformSlots(snapshot, layout.front);
        i64 plan_total = 0;
        for (const auto& [agent, slot] : plan) plan_total += DistanceCost(layout.positions[ecs::to_index(agent)], slot);
        // Matching totals tie the measured work to the plan ComputeReformSlots really makes.
        EXPECT_EQ(plan_total, total);
    }
}

// Reform and attack orders compute their slots on their own threads, several at once: each works on
// its own copies, so concurrent computations give what a lone one gives.
TEST(Division, SlotComputationsRunConcurrentlyOnTheirOwnCopies)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 60, .front = {{0, 0}, {12, 0}}});
    Division& d = w.reg.get<Division>(div);
    // Deterministic offsets of up to 3 units in x and 2.4 in y pull agents off their slots, so the
    // assignment has real work to do.
    for (std::size_t i = 0; i < d.GetAgents().size(); ++i) {
        auto& p = w.reg.get<component::position>(d.GetAgents()[i]);
        p.x += static_cast<float>((i * 7) % 11) * 0.3f;
        p.y -= static_cast<float>((i * 5) % 13) * 0.2f;
    }
    const DivisionSnapshot snapshot = d.TakeSnapshot(w.reg);
    const Segment fronts[] = {{{0, 0}, {12, 0}}, {{30, 5}, {30, 20}}, {{-5, -5}, {5, 5}}, {{8, 2}, {0, 2}}};
    std::vector<AgentSlots> alone;
    // Serial results for each front, used as the reference.
    for (const Segment& f : fronts) alone.push_back(Division::ComputeReformSlots(snapshot, f));

    std::vector<std::future<AgentSlots>> running;
    for (int round = 0; round < 4; ++round)
        for (const Segment& f : fronts)
            running.push_back(std::async(std::launch::async, [snapshot, f] { return Division::ComputeReformSlots(snapshot, f); }));
    // Task i ran front i % 4, so it must equal that front's serial result exactly.
    for (std::size_t i = 0; i < running.size(); ++i) EXPECT_EQ(running[i].get(), alone[i % 4]) << i;
}

// --- Orders: execution ----------------------------------------------------------------------------

TEST(Division, ReformSendsTheAgentsToTheirSlotsAndFitsTheFormation)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 6, .front = {{0, 0}, {6, 0}}});
    Division& d = w.reg.get<Division>(div);
    // A vertical front three units long, turning the horizontal division a quarter.
    const SimCommandDivisionReform reform{div, {{30, 30}, {30, 33}}};
    d.PrepareCommand(reform);
    AgentSlots slots = Division::ComputeReformSlots(d.TakeSnapshot(w.reg), reform.formation);
    SimContext ctx = w.Context();

    // The slots are applied as prepared: each listed agent's goal becomes its slot.
    d.OnCommand(ctx, div, reform, slots);

    for (const auto& [agent, slot] : slots) EXPECT_EQ(Goal(w.reg, agent), slot);
    EXPECT_EQ(d.GetFormation().GetSegment().a, reform.formation.a);
    // Only near for b, since the fitted end point is computed from a and the formation's width.
    EXPECT_VEC_NEAR(d.GetFormation().GetSegment().b, glm::vec2(30, 33));
    const auto& ai = std::get<DivisionInfantryAI>(d.GetAI());
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI::E_REFORM_CMD>(ai.m_pending_event));
}

TEST(Division, GoToShiftsTheWholeBodyRigidlyAndIgnoresSlots)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 8, .front = {{0, 0}, {4, 0}}});
    Division& d = w.reg.get<Division>(div);
    std::vector<glm::vec2> before;
    for (ecs::entity a : d.GetAgents()) before.push_back(Goal(w.reg, a));
    const glm::vec2 mid = d.GetFormation().GetSegment().Midpoint();
    const SimCommandDivisionGoto go{div, {40, -12}, ecs::null};
    // A bogus slot at (999, 999): a go-to must not use the slots it is handed.
    AgentSlots ignored{{d.GetAgents()[0], {999, 999}}};
    SimContext ctx = w.Context();

    d.OnCommand(ctx, div, go, ignored);

    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_VEC_NEAR(Goal(w.reg, d.GetAgents()[i]), before[i] + go.goal - mid);
    EXPECT_VEC_NEAR(d.GetFormation().GetSegment().Midpoint(), go.goal);
    // The front keeps its four-unit length.
    EXPECT_NEAR(d.GetFormation().GetSegment().Length(), 4.0f, EPS);
    const auto& ai = std::get<DivisionInfantryAI>(d.GetAI());
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI::E_GOTO_CMD>(ai.m_pending_event));
}

// The agents walk to the slots prepared earlier; the formation takes the front facing the target
// where the target stands when the order executes.
TEST(Division, AttackFitsTheFormationToTheTargetsCurrentPlace)
{
    SimTestWorld w;
    const ecs::entity own = MakeDivision(w.reg, {.agents = 6, .front = {{0, 0}, {6, 0}}});
    const ecs::entity enemy = MakeDivision(w.reg, {.agents = 1, .team = 1, .front = {{3, -30}, {4, -30}}});
    Division& d = w.reg.get<Division>(own);
    const SimCommandDivisionAttack attack{own, enemy};
    d.PrepareCommand(attack);
    // Slots are computed while the enemy still stands ahead at y = -30.
    AgentSlots slots = Division::ComputeReformSlots(
        d.TakeSnapshot(w.reg), d.GetFacingSegment(w.reg.get<Division>(enemy).GetCenterOfMass()));

    // The enemy moves off to the right before the order executes.
    const ecs::entity enemy_agent = w.reg.get<Division>(enemy).GetAgents()[0];
    w.reg.get<component::position>(enemy_agent) = {60.0f, 0.5f, 0.0f};
    // Refreshes the enemy's statistics so its centre of mass follows the moved agent.
    w.reg.get<Division>(enemy).UpdateStats(w.reg);
    SimContext ctx = w.Context();
    d.OnCommand(ctx, own, attack, slots);

    // Goals still equal the slots computed earlier; only the formation is refitted to the target's
    // new place.
    for (const auto& [agent, slot] : slots) EXPECT_EQ(Goal(w.reg, agent), slot);
    const Segment front = d.GetFormation().GetSegment();
    EXPECT_VEC_NEAR(front.Normal(), glm::vec2(-1, 0)); // facing +x now
    const auto& ai = std::get<DivisionInfantryAI>(d.GetAI());
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI::E_ATTACK_CMD>(ai.m_pending_event));
    EXPECT_EQ(ai.m_target, enemy);
}

TEST(Division, AnAgentOrderIsReportedAndIgnored)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 4});
    Division& d = w.reg.get<Division>(div);
    Arrange(w.reg, div, {.alive = 3, .idle = 3, .in_formation = 3});
    // An agent-level order handed to a division, which has no handler for it.
    const SimCommandAgentGoTo order{d.GetAgents()[0], {50, 50}};
    const Formation before = d.GetFormation();
    AgentSlots none;
    SimContext ctx = w.Context();

    LogCapture log;
    d.PrepareCommand(order);
    d.OnCommand(ctx, div, order, none);

    const std::string text = log.Text();
    // The two calls together write exactly two log lines, each carrying the warning prefix and
    // ending in the unhandled-command text.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_NE(text.find("MOD WARN: "), std::string::npos);
    EXPECT_NE(text.find(": Unhandled command\n"), std::string::npos);
    // Nothing changes: formation size and end, the agent's goal and the AI's empty pending event.
    EXPECT_EQ(d.GetFormation().GetSize(), before.GetSize());
    EXPECT_EQ(d.GetFormation().GetSegment().b, before.GetSegment().b);
    EXPECT_NE(Goal(w.reg, d.GetAgents()[0]), glm::vec2(50, 50));
    const auto& ai = std::get<DivisionInfantryAI>(d.GetAI());
    EXPECT_TRUE(std::holds_alternative<DivisionInfantryAI::E_NOP>(ai.m_pending_event));
}

// --- Placement ------------------------------------------------------------------------------------

TEST(Division, DeployPutsTheLivingAgentsOnTheFirstSlotsAtRest)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 8});
    Division& d = w.reg.get<Division>(div);
    Arrange(w.reg, div, {.alive = 5, .idle = 5, .in_formation = 5});
    // The first dead agent, index 5, since Arrange kills from the back; its position is checked
    // again after deploying.
    const glm::vec2 fallen = PositionOf(w.reg, d.GetAgents()[5]);
    for (ecs::entity a : d.GetAgents()) {
        // Nonzero motion on every agent, so the test can see Deploy bring the living to rest.
        auto& body = w.reg.get<component::physics>(a);
        body.velocity = {1, 2};
        body.acceleration = {3, 4};
        body.force = {5, 6};
    }

    d.Deploy(w.reg, {{100, 50}, {104, 50}});

    const std::vector<glm::vec2> slots = d.GetFormation().GetSlotPositions();
    // The formation keeps all eight slots, dead agents included; only the first five are filled.
    ASSERT_EQ(slots.size(), 8u);
    glm::vec2 sum{0.0f};
    for (std::size_t i = 0; i < 5; ++i) {
        const ecs::entity a = d.GetAgents()[i];
        // Living agent i lands exactly on slot i and also takes it as its goal.
        EXPECT_EQ(PositionOf(w.reg, a), slots[i]);
        EXPECT_EQ(Goal(w.reg, a), slots[i]);
        const auto& body = w.reg.get<component::physics>(a);
        EXPECT_EQ(body.velocity, glm::vec2(0.0f));
        EXPECT_EQ(body.acceleration, glm::vec2(0.0f));
        EXPECT_EQ(body.force, glm::vec2(0.0f));
        sum += slots[i];
    }
    // Deploy also refreshes the centre of mass, now the mean of the five filled slots.
    EXPECT_VEC_NEAR(d.GetCenterOfMass(), sum / 5.0f);
    // The dead stay where they fell.
    EXPECT_EQ(PositionOf(w.reg, d.GetAgents()[5]), fallen);
}

// --- Debug view -----------------------------------------------------------------------------------

std::string CaptureGui(const std::function<void()>& draw)
{
    // A fresh headless context per capture, destroyed at the end, so no state carries between
    // tests.
    CreateHeadlessGuiContext(ImVec2(800, 600), false);
    ImGuiContext* context = ImGui::GetCurrentContext();
    ImGui::NewFrame();
    ImGui::Begin("Division test");
    // Text items drawn after this call go to the context's log buffer, read through
    // imgui_internal.h.
    ImGui::LogToBuffer();
    draw();
    // The buffer is copied before LogFinish ends the capture.
    const std::string text = context->LogBuffer.c_str();
    ImGui::LogFinish();
    ImGui::End();
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
    return text;
}

TEST(Division, DebugViewShowsCountersWithTheirShares)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 10, .team = 3, .front = {{0, 0}, {10, 0}}});
    // Ten agents with two dead: Dead is 2 of 10 = 20%, while the other shares are of the 8 living:
    // idle 2 = 25%, fighting 4 = 50%, moving 8 - 2 - 4 = 2 = 25%, in formation 8 = 100%.
    Arrange(w.reg, div, {.alive = 8, .idle = 2, .fighting = 4, .in_formation = 8});
    const Division& d = w.reg.get<Division>(div);

    const std::string text = CaptureGui([&] { d.DrawImGui(); });

    // rfind from position 0 succeeds only if the text begins with this prefix.
    EXPECT_EQ(text.rfind("Division\nTeam          : 3\nCenter of mass: {", 0), 0u) << text;
    // A freshly built infantry AI has no target, shown as a dead target.
    for (const char* line : {"Alive         : 8\n", "Dead          : 2 (%20.00)\n", "Idle          : 2 (%25.00)\n",
                             "In combat     : 4 (%50.00)\n", "In formation  : 8 (%100.00)\n",
                             "Moving        : 2 (%25.00)\n", "Division AI\n", "Dead target: TRUE", "Formation\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

// The view shows whichever machine the division holds: here the ranged one, in the middle of a fight.
TEST(Division, DebugViewOfAnArcherDivisionShowsTheRangedMachine)
{
    SimTestWorld w;
    // An archer division; its state machine's fields are set by hand to a mid-fight state.
    const ecs::entity div = MakeDivision(w.reg, {.agents = 4, .ai = DivisionArcherAI(30.0f)});
    const ecs::entity enemy = MakeDivision(w.reg, {.agents = 1, .team = 1});
    auto& ai = std::get<DivisionArcherAI>(w.reg.get<Division>(div).GetAI());
    ai.m_state = DivisionArcherAI::State::SHOOTING;
    ai.m_pending_cmd = DivisionArcherAI::Event::REFORM_CMD;
    ai.m_last_event = DivisionArcherAI::Event::ARRIVED;
    ai.m_target = enemy;

    const std::string text = CaptureGui([&] { w.reg.get<Division>(div).DrawImGui(); });

    const char* expected = "Division Archer AI\nState      : State::SHOOTING\nPending CMD: Event::REFORM_CMD\n"
                           "Last event : Event::ARRIVED\nNull target: FALSE\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The infantry heading is absent, so only the held machine is drawn.
    EXPECT_EQ(text.find("Division AI\n"), std::string::npos) << text;
}

TEST(Division, DebugViewOfADivisionWithNobodyLeftPrintsNoNaN)
{
    SimTestWorld w;
    const ecs::entity div = MakeDivision(w.reg, {.agents = 3});
    // All three agents dead; every share then has zero living as its base and must print 0.00
    // rather than nan.
    Arrange(w.reg, div, {.alive = 0});
    const Division& d = w.reg.get<Division>(div);

    const std::string text = CaptureGui([&] { d.DrawImGui(); });

    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_NE(text.find("Idle          : 0 (%0.00)"), std::string::npos) << text;
}

} // namespace
