/*
 * Exercises the borders system. It clamps agents back into the field, scales down the velocity
 * component that pointed outward, and pushes agents out of blocked navigation cells before that.
 * Table cases cover each edge, both far edges at once, the exact boundary, dead agents, and fields
 * wider than high or higher than wide. A debug test counts the quads queued for agents straddling
 * a cell edge. A threaded test checks that ten thousand agents end bit-identical on one and eight
 * threads.
 */
#include "Simulation/FieldSim/Server/Systems/Borders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "Renderer/QuadRenderer.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"

namespace {

TEST(Borders, ClampsIntoTheGridAndDampsTheOutwardComponent)
{
    struct Case {
        const char* name;
        u32 width, height;
        glm::vec2 position, velocity;
        i32 hp;
        glm::vec2 want_position, want_velocity;
    };
    // Worked left-edge case: x = -1 is clamped to 0, and the outward x velocity -2 is scaled by
    // 0.7 to -1.4. The y velocity of 1, along the edge, is kept.
    const Case cases[] = {
        {"left edge", 100, 100, {-1, 5}, {-2, 1}, 10, {0, 5}, {-1.4f, 1}},
        {"past both far edges", 100, 100, {120, 130}, {3, 3}, 10, {100, 100}, {2.1f, 2.1f}},
        {"top edge", 100, 100, {50, -0.5f}, {0, -1}, 10, {50, 0}, {0, -0.7f}},
        {"exactly on the border is inside", 100, 100, {0, 100}, {-1, 1}, 10, {0, 100}, {-1, 1}},
        {"a resting corpse outside stays there", 100, 100, {-1, 5}, {0.001f, 0}, 0, {-1, 5}, {0.001f, 0}},
        {"a sliding corpse is clamped", 100, 100, {-1, 5}, {-0.5f, 0}, 0, {0, 5}, {-0.35f, 0}},
        // A field wider than high is bounded by its own height, not by its width.
        {"y bound is the height", 200, 100, {150, 150}, {1, 1}, 10, {150, 100}, {1, 0.7f}},
        {"x bound is the width", 200, 100, {199, 50}, {1, 1}, 10, {199, 50}, {1, 1}},
        {"x past the width of a tall field", 100, 200, {150, 150}, {1, 1}, 10, {100, 150}, {0.7f, 1}},
    };
    // Dead agents (hp 0) outside the grid are treated in two ways. One nearly at rest (0.001 in x)
    // is left at x = -1. One sliding at -0.5 is moved to 0 and slowed to -0.35, the same 0.7
    // factor.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a world of its own size, so agents from earlier cases never share a
        // step.
        SimTestWorld w(c.width, c.height);
        const ecs::entity e = w.AddAgent(c.position, c.velocity, 0.3f, 1.0f, c.hp);
        SimContext ctx = w.Context();
        systems::Borders().step(ctx);
        const auto& p = w.reg.get<component::position>(e);
        const auto& v = w.reg.get<component::physics>(e).velocity;
        EXPECT_FLOAT_EQ(p.x, c.want_position.x);
        EXPECT_FLOAT_EQ(p.y, c.want_position.y);
        EXPECT_EQ(p.z, 7.0f) << "depth is never touched";
        EXPECT_FLOAT_EQ(v.x, c.want_velocity.x);
        EXPECT_FLOAT_EQ(v.y, c.want_velocity.y);
    }
}

TEST(Borders, BlockedCellsPushAgentsOutFirst)
{
    SimTestWorld w(3, 3);
    // Blocks the cell to the right of both agents' starting cells in the 3 by 3 grid, which is the
    // cell the straddling agent at x 0.9 reaches into.
    w.nav_grid.SetBlocked({1.5f, 0.5f});
    const ecs::entity straddling = w.AddAgent({0.9f, 0.5f}, {1, 0});
    const ecs::entity inside = w.AddAgent({0.5f, 1.5f}, {1, 0});
    SimContext ctx = w.Context();
    systems::Borders().step(ctx);
    // Three of its eight probe points fall into the blocked cell: pushed once each, damped thrice.
    EXPECT_FLOAT_EQ(w.reg.get<component::position>(straddling).x, 0.75f);
    // 0.912673 is 0.97 cubed, matching three compounded damping steps on the unit x velocity.
    EXPECT_NEAR(w.reg.get<component::physics>(straddling).velocity.x, 0.912673f, 1e-6f);
    // An agent whose cell and surroundings are free is neither moved nor slowed.
    EXPECT_EQ(w.reg.get<component::position>(inside).x, 0.5f);
    EXPECT_EQ(w.reg.get<component::physics>(inside).velocity.x, 1.0f);
}

TEST(Borders, DebugMarksAgentsStraddlingACellEdge)
{
    SimTestWorld w;
    w.AddAgent({2.5f, 2.5f});  // well inside its cell
    w.AddAgent({2.9f, 2.5f});  // crosses into the next column
    w.AddAgent({2.5f, 3.1f});  // crosses into the row above
    QuadRenderer quads("shaders/QuadVertex.glsl", "shaders/QuadFragment.glsl", 0);
    systems::Borders().DrawDebug(w.reg, quads);
    // Only the two agents crossing into the next column or row queue a quad; the one at 2.5 does
    // not.
    EXPECT_EQ(quads.GetQueuedCount(), 2u);
}

// --- Threads: run under ThreadSanitizer too ----------------------------------------------------------

std::vector<component::position> RunSpill(int threads)
{
    // Caps TBB parallelism for the lifetime of this object, so every step in this function uses at
    // most the given number of threads.
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    SimTestWorld w(80, 40);
    // Blocks every third cell along row 20, forming a dotted wall across the field.
    for (int x = 0; x < 80; x += 3) w.nav_grid.SetBlocked({float(x) + 0.5f, 20.5f});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-5.0f, 85.0f), y(-5.0f, 45.0f), v(-3.0f, 3.0f);
    // The fixed seed gives both runs identical agents. Positions reach 5 units past every edge, so
    // many start outside the field, and every fifth agent starts with 0 hp.
    for (int i = 0; i < 10000; ++i) w.AddAgent({x(rng), y(rng)}, {v(rng), v(rng)}, 0.3f, 1.0f, i % 5 == 0 ? 0 : 1);
    systems::Borders borders;
    for (int t = 0; t < 3; ++t) {
        SimContext ctx = w.Context(t);
        borders.step(ctx);
    }
    std::vector<component::position> out;
    // Positions are gathered in view order, and the two runs can only be compared element by
    // element because both create the same agents in the same order.
    for (ecs::entity e : w.reg.view<component::position>()) out.push_back(w.reg.get<component::position>(e));
    return out;
}

TEST(BordersThreads, TenThousandAgentsEndBitIdenticalOnOneAndEightThreads)
{
    const auto one = RunSpill(1);
    const auto eight = RunSpill(8);
    ASSERT_EQ(one.size(), eight.size());
    // memcmp requires bit-identical floats, which is stricter than a float-equality check.
    EXPECT_EQ(std::memcmp(one.data(), eight.data(), one.size() * sizeof(component::position)), 0);
    // After three steps every agent lies inside the 80 by 40 field, edges included.
    for (const auto& p : one) {
        ASSERT_GE(p.x, 0.0f);
        ASSERT_LE(p.x, 80.0f);
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LE(p.y, 40.0f);
    }
}

} // namespace
