/*
 * Tests StaticObstacleAvoidance, which adds two terms to each living agent's physics force. One is
 * a push out of every overlapping map obstacle; the other is a sideways steer away from the
 * nearest obstacle its look-ahead probe meets. Apply works from the map's obstacle k-d tree
 * through ObstacleProbe, while step finds obstacles in a grid and must give bit-identical forces,
 * on one thread or many. Helpers build a FieldMap holding only obstacles, spawn agents with the
 * components the system reads, and return the resulting force; each case subtracts the agent's
 * starting force.
 */
#include "Simulation/FieldSim/Server/Systems/StaticObstacleAvoidance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <glm/geometric.hpp>
#include <oneapi/tbb/global_control.h>

#include "Engine/MathKit.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

using systems::StaticObstacleAvoidance;
// The coordinates an empty probe hit reports.
constexpr float FMAX = std::numeric_limits<float>::max();

FieldMap MapWith(const std::vector<glm::vec2>& obstacles)
{
    std::vector<MapObject> objects;
    for (glm::vec2 p : obstacles) objects.push_back({p, 0});
    // A 1 × 1 map with no other layers: only the obstacle list matters to the system.
    return FieldMap({0, 0}, 1, 1, std::vector<i32>(1, 0), {}, {}, std::move(objects), nullptr, nullptr, nullptr,
                    nullptr);
}

struct Agent {
    glm::vec2 position{0.0f};
    glm::vec2 velocity{0.0f};
    float radius = 0.3f;
    float mass = 1.0f;
    i32 hp = 10;
    float max_speed = 2.0f;
    // The starting force; the system adds to it, and the cases check that by subtracting it.
    glm::vec2 force{0.0f};
};

ecs::entity Spawn(ecs::registry& reg, const Agent& a)
{
    const ecs::entity e = reg.create();
    reg.emplace<component::position>(e, component::position{a.position.x, a.position.y, 0.0f});
    component::physics body;
    body.velocity = a.velocity;
    body.mass = a.mass;
    body.force = a.force;
    reg.emplace<component::physics>(e, body);
    reg.emplace<component::circle_collider>(e, component::circle_collider{a.radius});
    reg.emplace<component::Health>(e, a.hp);
    // Max speed comes first; together with mass it sets the steering force's length (3 × 2 = 6, or
    // 1 × 2 = 2).
    reg.emplace<component::Movement>(e, component::Movement{a.max_speed, 1.0f, 1.0f});
    return e;
}

// The force one agent gets from the obstacles.
glm::vec2 ForceOn(const Agent& agent, const std::vector<glm::vec2>& obstacles)
{
    const FieldMap map = MapWith(obstacles);
    ecs::registry reg;
    const ecs::entity e = Spawn(reg, agent);
    // Apply walks the map's obstacle tree, not the grid that step uses.
    StaticObstacleAvoidance::Apply(reg, map.GetObstacleTree());
    return reg.get<component::physics>(e).force;
}

void ExpectVec(glm::vec2 got, glm::vec2 want, const char* name)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << name;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << name;
}

TEST(StaticObstacleAvoidance, PushOutOfOverlappingObstacles)
{
    // Resting agents at the origin: only the push-out acts, -100 × mass × penetration along the normal.
    struct Case {
        const char* name;
        float radius;
        float mass;
        std::vector<glm::vec2> obstacles;
        glm::vec2 expected;
    };
    // Contact comes at the agent's radius plus 0.3, and the push scales penetration by that
    // distance: at 0.5 it is -100 × mass × 0.1 / 0.6. Contact at exactly 0.6 pushes nothing. With
    // radius 1, an obstacle at 1.1 still overlaps (contact 1.3) but lies outside the search.
    const Case cases[] = {
        {"0.5 away overlaps by a sixth", 0.3f, 1.0f, {{0.5f, 0}}, {-100.0f * (0.1f / 0.6f), 0}},
        {"heavier agent, stiffer spring", 0.3f, 2.0f, {{0, -0.5f}}, {0, 200.0f * (0.1f / 0.6f)}},
        {"0.6 away only touches", 0.3f, 1.0f, {{0.6f, 0}}, {0, 0}},
        {"0.7 away is clear", 0.3f, 1.0f, {{0.7f, 0}}, {0, 0}},
        {"radius 1 overlapping at 0.9 is found", 1.0f, 1.0f, {{0.9f, 0}}, {-100.0f * (0.4f / 1.3f), 0}},
        {"radius 1 overlapping at 1.1 lies beyond the query", 1.0f, 1.0f, {{1.1f, 0}}, {0, 0}},
        {"every overlapping obstacle pushes", 0.3f, 1.0f, {{0.5f, 0}, {0, 0.5f}},
         {-100.0f * (0.1f / 0.6f), -100.0f * (0.1f / 0.6f)}},
        {"opposite obstacles cancel", 0.3f, 1.0f, {{0.5f, 0}, {-0.5f, 0}}, {0, 0}},
        {"an obstacle on the centre has no direction", 0.3f, 1.0f, {{0, 0}}, {0, 0}},
    };
    for (const Case& c : cases) {
        Agent a;
        a.radius = c.radius;
        a.mass = c.mass;
        // A nonzero starting force shows that the push is added to the force, not assigned.
        a.force = {0.5f, -0.25f};
        ExpectVec(ForceOn(a, c.obstacles) - a.force, c.expected, c.name);
    }
}

TEST(StaticObstacleAvoidance, ProbeSteersAroundTheNearestObstacleAhead)
{
    // Agents of radius 0.3 at the origin, max speed 2, mass 3: a steering force has length 6.
    struct Case {
        const char* name;
        glm::vec2 velocity;
        std::vector<glm::vec2> obstacles;
        glm::vec2 expected;
    };
    // At speed 1 the probe ends at (1, 0); the obstacle at (1.5, 0.3) is nearest that end, so the
    // steer points from the obstacle to it, along (-0.5, -0.3), scaled to 6.
    const glm::vec2 past_end = glm::normalize(glm::vec2(-0.5f, -0.3f)) * 6.0f;
    // The steer is the unit vector from the obstacle to the probe's nearest point, times mass ×
    // max speed: (0.9, 0.5) is nearest (0.9, 0), giving (0, -6). The probe is 0.61 wide (0.3 + 0.3
    // + 0.01), so 0.5 to the side is inside and 0.7 outside. Of two obstacles the one nearer the
    // agent decides, in either list order.
    const Case cases[] = {
        {"0.9 ahead, 0.5 to the side: sideways away", {1, 0}, {{0.9f, 0.5f}}, {0, -6}},
        {"the other side", {1, 0}, {{0.9f, -0.5f}}, {0, 6}},
        {"0.7 to the side is beyond the probe's width", {1, 0}, {{0.9f, 0.7f}}, {0, 0}},
        {"dead ahead: no side to steer to", {1, 0}, {{0.8f, 0}}, {0, 0}},
        {"just past the probe's end, within its width", {1, 0}, {{1.5f, 0.3f}}, past_end},
        {"behind the agent", {1, 0}, {{-0.9f, 0.3f}}, {0, 0}},
        {"heading up the screen (-y)", {0, -2}, {{0.5f, -0.9f}}, {-6, 0}},
        {"heading left (-x)", {-1.5f, 0}, {{-0.9f, 0.5f}}, {0, -6}},
        {"the nearer of two decides", {1, 0}, {{0.5f, 0.4f}, {0.9f, -0.4f}}, {0, -6}},
        {"the nearer of two decides, listed second", {1, 0}, {{0.9f, -0.4f}, {0.5f, 0.4f}}, {0, -6}},
        {"too slow to look ahead", {0.009f, 0}, {{0.9f, 0.5f}}, {0, 0}},
        // Moving across the push's normal, so its damping adds nothing: -300 × (0.1 / 0.6) along x, and
        // no look-ahead, which would add another -6.
        {"resting beside an obstacle: pushed, not steered", {0, 0.009f}, {{0.5f, 0}}, {-50, 0}},
    };
    for (const Case& c : cases) {
        Agent a;
        a.velocity = c.velocity;
        a.mass = 3.0f;
        a.force = {0.5f, -0.25f};
        ExpectVec(ForceOn(a, c.obstacles) - a.force, c.expected, c.name);
    }
}

TEST(StaticObstacleAvoidance, DeadAgentsAreLeftAlone)
{
    // Zero and negative HP both count as dead: the force stays exactly as it was.
    for (i32 hp : {0, -5}) {
        Agent a;
        a.hp = hp;
        a.velocity = {1, 0};
        a.force = {0.5f, -0.25f};
        EXPECT_EQ(ForceOn(a, {{0.5f, 0}, {0.9f, 0.5f}}), a.force) << hp;
    }
}

TEST(StaticObstacleAvoidance, MapWithoutObstaclesChangesNothing)
{
    const FieldMap map = MapWith({});
    ecs::registry reg;
    Agent a;
    a.velocity = {1, 0};
    const ecs::entity e = Spawn(reg, a);
    StaticObstacleAvoidance::Apply(reg, map.GetObstacleTree());
    EXPECT_EQ(reg.get<component::physics>(e).force, glm::vec2(0, 0));
    // The placeholder's tree is allocated but was never built.
    const FieldMap placeholder;
    // An unbuilt tree must be treated as empty.
    StaticObstacleAvoidance::Apply(reg, placeholder.GetObstacleTree());
    EXPECT_EQ(reg.get<component::physics>(e).force, glm::vec2(0, 0));
}

TEST(ObstacleProbe, FindsNothingInEmptyTrees)
{
    KdTree none(0);
    KdTree unbuilt(7);
    KdTree emptied(7);
    emptied.Build(emptied.m_points.data(), 0);
    // Capacity 0, capacity 7 never built, and capacity 7 built with no points: all three must
    // report no hit.
    for (const KdTree* tree : {&none, &unbuilt, &emptied}) {
        // Arguments: start, direction, length, obstacle radius, agent radius.
        const ObstacleProbeHit hit = ObstacleProbe(*tree, {0, 0}, {1, 0}, 1.0f, 0.3f, 0.3f);
        EXPECT_TRUE(KdTree::IsEmpty(hit.obstacle));
        EXPECT_EQ(hit.obstacle.x, FMAX);
        EXPECT_EQ(hit.obstacle.y, FMAX);
        EXPECT_EQ(hit.point, glm::vec2(FMAX, FMAX));
    }
}

// Full trees: a walk that went on past the last level would read beyond the node array.
TEST(ObstacleProbe, StaysInsideFullTrees)
{
    for (u64 n : {1u, 2u, 3u, 7u}) {
        KdTree tree(n);
        // Points lie along the probe at x = 0.5, 0.51, ...; id 0 is nearest the start, and the
        // probe's point nearest it is (0.5, 0).
        for (u64 i = 0; i < n; ++i) tree.m_points.push_back({0.5f + 0.01f * static_cast<float>(i), 0.1f, static_cast<u32>(i)});
        tree.Build(tree.m_points.data(), tree.m_points.size());
        const ObstacleProbeHit hit = ObstacleProbe(tree, {0, 0}, {1, 0}, 1.0f, 0.3f, 0.3f);
        EXPECT_EQ(hit.obstacle.id, 0u) << n; // the nearest of them
        EXPECT_EQ(hit.point, glm::vec2(0.5f, 0.0f)) << n;
    }
}

// The tree walk prunes; it must find what a look at every obstacle finds.
TEST(ObstacleProbe, MatchesABruteForceSearch)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 20; ++round) {
        const size_t n = 50 + static_cast<size_t>(round) * 40;
        std::vector<KdTree::node> obstacles;
        for (size_t i = 0; i < n; ++i) obstacles.push_back({coord(rng), coord(rng), static_cast<u32>(i)});
        // Capacity exceeds the point count by round % 3, giving both full and partly filled trees.
        KdTree tree(n + static_cast<size_t>(round % 3)); // full and partly filled trees
        tree.m_points = obstacles;
        tree.Build(tree.m_points.data(), tree.m_points.size());
        for (int probe = 0; probe < 200; ++probe) {
            const glm::vec2 start(coord(rng), coord(rng));
            const float a = angle(rng);
            const glm::vec2 dir(std::cos(a), std::sin(a));
            const float length = 0.5f + 3.0f * unit(rng);
            const float agent = 0.1f + unit(rng);
            const ObstacleProbeHit hit = ObstacleProbe(tree, start, dir, length, 0.3f, agent);

            // The same width the probe should use: agent radius + obstacle radius 0.3 + a 0.01
            // margin.
            const float width = agent + 0.3f + 0.01f;
            const KdTree::node* best = nullptr;
            float best_d2 = FMAX;
            for (const KdTree::node& o : obstacles) {
                // An obstacle counts when the probe segment passes within width of it;
                // ClosestPointWithinRadius returns that nearest point, or nothing.
                if (!ClosestPointWithinRadius(start, start + dir * length, {o.x, o.y}, width)) continue;
                const glm::vec2 d = start - glm::vec2(o.x, o.y);
                // Nearest by squared distance from the probe's start.
                if (glm::dot(d, d) < best_d2) {
                    best_d2 = glm::dot(d, d);
                    best = &o;
                }
            }
            if (best == nullptr) {
                ASSERT_TRUE(KdTree::IsEmpty(hit.obstacle)) << round << "/" << probe;
            } else {
                ASSERT_EQ(hit.obstacle.id, best->id) << round << "/" << probe;
                // The reported point is the segment's nearest point to the chosen obstacle.
                EXPECT_EQ(hit.point, *ClosestPointWithinRadius(start, start + dir * length, {best->x, best->y}, width));
            }
        }
    }
}

TEST(StaticObstacleAvoidance, StepRunsOnTheBattleMapAndTimesItself)
{
    SimTestWorld w;
    Agent a;
    a.velocity = {1, 0};
    a.force = {0.5f, -0.25f};
    const ecs::entity e = Spawn(w.reg, a);
    StaticObstacleAvoidance system;
    SimContext ctx = w.Context();
    system.step(ctx); // the placeholder map: no obstacles
    EXPECT_EQ(w.reg.get<component::physics>(e).force, a.force);
    // step stores its run time in m_step_ms.
    EXPECT_GE(system.m_step_ms, 0.0f);

    // The context made earlier sees the reassigned map, as the second step's force shows.
    w.map = MapWith({{0.9f, 0.5f}});
    // Set negative so the next check proves that step wrote it.
    system.m_step_ms = -1.0f;
    system.step(ctx);
    // Mass 1 and max speed 2 give a steer of length 2.
    ExpectVec(w.reg.get<component::physics>(e).force - a.force, {0, -2}, "steered on the battle map");
    EXPECT_GE(system.m_step_ms, 0.0f);
}

// The step finds each agent's obstacles in a grid instead of walking the tree: the forces must be the
// tree walks' own, bit for bit, whatever lies on cell edges, in piles, or beyond the obstacles.
TEST(StaticObstacleAvoidance, TheGridGivesTheTreeWalksForces)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> coord(0.0f, 40.0f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<glm::vec2> obstacles;
    for (int i = 0; i < 900; ++i) obstacles.push_back({coord(rng), coord(rng)});
    for (int i = 0; i < 8; ++i) obstacles.push_back({12.0f, 12.0f}); // a pile on a cell corner
    for (int i = 0; i < 40; ++i) obstacles.push_back({20.0f, float(i)}); // a wall along a cell edge
    for (int i = 0; i < 30; ++i) obstacles.push_back({float(i) + 0.5f, 30.25f});

    std::vector<Agent> agents;
    const float radii[] = {0.25f, 0.3f, 0.5f, 0.6f, 1.4f}; // up to the largest the grid serves, and beyond
    std::uniform_real_distribution<float> field(-4.0f, 44.0f);
    for (int i = 0; i < 6000; ++i) {
        Agent a;
        // Six placements: anywhere, on an obstacle, on whole-number points, near an obstacle,
        // straddling the wall at x = 20, and one unit from both wall and pile.
        switch (i % 6) {
        case 0: a.position = {field(rng), field(rng)}; break;
        case 1: a.position = obstacles[std::size_t(i) % obstacles.size()]; break; // on an obstacle
        case 2: a.position = {std::round(field(rng)), std::round(field(rng))}; break; // on cell corners
        case 3: a.position = obstacles[std::size_t(i) % obstacles.size()] + glm::vec2(unit(rng), unit(rng)); break;
        case 4: a.position = {20.0f + 0.6f * unit(rng), field(rng)}; break;
        default: a.position = {19.0f, 12.0f + float(i % 3)}; break; // exactly one unit from wall and pile
        }
        // Every seventh agent rests, every eleventh moves down at 1.5, and every thirteenth (set
        // below) is dead.
        a.velocity = i % 7 == 0 ? glm::vec2(0.0f) : glm::vec2(2.0f * unit(rng), 2.0f * unit(rng));
        if (i % 11 == 0) a.velocity = {0.0f, 1.5f};
        a.radius = radii[i % 5];
        a.mass = 1.0f + float(i % 3);
        a.hp = i % 13 == 0 ? 0 : 10;
        a.force = {0.25f, -0.75f};
        agents.push_back(a);
    }

    std::vector<glm::vec2> walked, gridded;
    // Two identical worlds from the same agent list: one goes through Apply's tree walk, the other
    // through step's grid.
    for (bool grid : {false, true}) {
        SimTestWorld w;
        w.map = MapWith(obstacles);
        std::vector<ecs::entity> es;
        for (const Agent& a : agents) es.push_back(Spawn(w.reg, a));
        if (grid) {
            StaticObstacleAvoidance system;
            SimContext ctx = w.Context();
            system.step(ctx);
        } else {
            StaticObstacleAvoidance::Apply(w.reg, w.map.GetObstacleTree());
        }
        for (ecs::entity e : es) (grid ? gridded : walked).push_back(w.reg.get<component::physics>(e).force);
    }
    ASSERT_EQ(walked.size(), gridded.size());
    // memcmp compares bits, so even +0 against -0 or a one-ulp difference fails.
    for (std::size_t i = 0; i < walked.size(); ++i)
        ASSERT_EQ(std::memcmp(&walked[i], &gridded[i], sizeof(glm::vec2)), 0)
            << "agent " << i << " at " << agents[i].position.x << ", " << agents[i].position.y;
    const auto pushed = std::count_if(walked.begin(), walked.end(), [](glm::vec2 f) { return f != glm::vec2(0.25f, -0.75f); });
    // More than 2000 agents must actually be pushed or steered, so the match covers real work.
    EXPECT_GT(pushed, 2000);
}

// --- Threads: run under ThreadSanitizer too ----------------------------------------------------------

// 10,000 agents among obstacles, some resting, some dead: one thread and eight give the same forces,
// bit for bit.
std::vector<glm::vec2> RunAvoidance(size_t threads)
{
    // Caps TBB's worker count for as long as this call runs.
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    // A fixed seed, so both runs build the same world.
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    std::uniform_real_distribution<float> speed(-2.0f, 2.0f);
    std::vector<glm::vec2> obstacles;
    for (int i = 0; i < 2500; ++i) obstacles.push_back({coord(rng), coord(rng)});

    SimTestWorld w;
    w.map = MapWith(obstacles);
    std::vector<ecs::entity> agents;
    for (int i = 0; i < 10000; ++i) {
        Agent a;
        a.position = {coord(rng), coord(rng)};
        a.velocity = i % 5 == 0 ? glm::vec2(0) : glm::vec2(speed(rng), speed(rng));
        a.radius = 0.25f + 0.1f * static_cast<float>(i % 4);
        a.mass = 1.0f + static_cast<float>(i % 3);
        a.hp = i % 17 == 0 ? 0 : 10;
        a.force = {0.125f, -0.5f};
        agents.push_back(Spawn(w.reg, a));
    }
    StaticObstacleAvoidance system;
    SimContext ctx = w.Context();
    system.step(ctx);
    std::vector<glm::vec2> forces;
    for (ecs::entity e : agents) forces.push_back(w.reg.get<component::physics>(e).force);
    return forces;
}

TEST(StaticObstacleAvoidanceThreads, TenThousandAgentsGetBitIdenticalForcesOnOneAndEightThreads)
{
    const std::vector<glm::vec2> one = RunAvoidance(1);
    const std::vector<glm::vec2> eight = RunAvoidance(8);
    ASSERT_EQ(one.size(), eight.size());
    // Whole-array bit comparison: the forces must not depend on how the work is split among
    // threads.
    EXPECT_EQ(std::memcmp(one.data(), eight.data(), one.size() * sizeof(glm::vec2)), 0);
    const auto changed = std::count_if(one.begin(), one.end(), [](glm::vec2 f) { return f != glm::vec2(0.125f, -0.5f); });
    EXPECT_GT(changed, 1000);
}

} // namespace
