#include "Simulation/FieldSim/Server/Systems/Physics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <oneapi/tbb/global_control.h>

#include "Engine/Colors.h"
#include "Simulation/FieldSim/Server/Systems/Borders.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/TickLength.h"

namespace {


// With every body at rest before the step, the stored acceleration is the collision force over the
// mass (the drag term is zero), so it shows exactly what the collision pass added.
glm::vec2 AccelerationOf(const SimTestWorld& w, ecs::entity e) { return w.reg.get<component::physics>(e).acceleration; }

TEST(Physics, CollisionPassPushesEachOverlappingAgentByItsOwnCall)
{
    struct Case {
        const char* name;
        float radius;
        float distance;
        glm::vec2 a_acceleration; // on the agent at the origin; the other gets the mirror image
    };
    // k = 20 x min mass = 20, penetration h = (rA + rB - d) / (rA + rB), force on A = -k h n.
    const Case cases[] = {
        {"overlapping small agents", 0.3f, 0.4f, {-20.0f * (0.2f / 0.6f), 0.0f}},
        {"just touching", 0.3f, 0.6f, {0.0f, 0.0f}},
        {"large agents beyond the query radius pass through", 1.0f, 1.0f, {0.0f, 0.0f}},
        {"coincident centres", 0.3f, 0.0f, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimTestWorld w;
        const ecs::entity a = w.AddAgent({10, 10}, {0, 0}, c.radius);
        const ecs::entity b = w.AddAgent({10 + c.distance, 10}, {0, 0}, c.radius);
        w.CollectAndBuildTree();
        SimContext ctx = w.Context();
        systems::Physics physics;
        physics.step(ctx);
        EXPECT_NEAR(AccelerationOf(w, a).x, c.a_acceleration.x, 1e-4f);
        EXPECT_NEAR(AccelerationOf(w, a).y, c.a_acceleration.y, 1e-4f);
        EXPECT_NEAR(AccelerationOf(w, b).x, -c.a_acceleration.x, 1e-4f);
        EXPECT_NEAR(AccelerationOf(w, b).y, -c.a_acceleration.y, 1e-4f);
        EXPECT_EQ(w.reg.get<component::physics>(a).force, glm::vec2(0, 0)) << "integration consumes every force";
    }
}

TEST(Physics, NeighboursAreSeenWhereTheTreeHasThem)
{
    SimTestWorld w;
    const ecs::entity a = w.AddAgent({10, 10});
    const ecs::entity b = w.AddAgent({10.4f, 10});
    w.CollectAndBuildTree();
    // Since the points were collected, A moved off its own node and B far from A. A is still pushed
    // by B's node, and never by its own stale node 0.05 away.
    w.reg.get<component::position>(a).x = 10.05f;
    w.reg.get<component::position>(b).x = 50.0f;
    SimContext ctx = w.Context();
    systems::Physics().step(ctx);
    // From A's new place B's node is 0.35 ahead: h = 0.25 / 0.6.
    EXPECT_NEAR(AccelerationOf(w, a).x, -20.0f * (0.25f / 0.6f), 1e-4f);
    // B, at 50, finds nothing around it.
    EXPECT_EQ(AccelerationOf(w, b), glm::vec2(0, 0));
}

TEST(Physics, AgentsOutsideTheTreeAndDeadAgents)
{
    SimTestWorld w;
    const ecs::entity old_agent = w.AddAgent({10, 10});
    const ecs::entity dying = w.AddAgent({20, 20}, {0, 1});
    const ecs::entity beside_the_dying = w.AddAgent({20.3f, 20});
    w.CollectAndBuildTree();
    // Created after the points were collected: it finds the old agent and is pushed, but the old agent
    // does not find it.
    const ecs::entity newcomer = w.AddAgent({10.3f, 10});
    // Killed after the collection: skipped by the collision pass, still integrated.
    w.reg.get<component::Health>(dying).hp = 0;

    SimContext ctx = w.Context();
    systems::Physics().step(ctx);

    EXPECT_NEAR(AccelerationOf(w, newcomer).x, 10.0f, 1e-4f);
    EXPECT_EQ(AccelerationOf(w, old_agent), glm::vec2(0, 0));
    // The dying agent's node still pushes its living neighbour (its sideways velocity damps nothing
    // along the x normal)...
    EXPECT_NEAR(AccelerationOf(w, beside_the_dying).x, 10.0f, 1e-4f);
    EXPECT_NEAR(AccelerationOf(w, beside_the_dying).y, 0.0f, 1e-6f);
    // ...while the dead body only feels the drag.
    const auto& body = w.reg.get<component::physics>(dying);
    EXPECT_EQ(body.acceleration, glm::vec2(0.0f, -0.97f));
    EXPECT_FLOAT_EQ(body.velocity.y, 1.0f - 0.97f * DT * 0.5f);
    EXPECT_FLOAT_EQ(w.reg.get<component::position>(dying).y, 20.0f + DT);
}

TEST(PhysicsDeathTest, RefusesStaticColliders)
{
    SimTestWorld w;
    const ecs::entity a = w.AddAgent({1, 1});
    w.reg.emplace<component::circle_collider_static>(a);
    SimContext ctx = w.Context();
    systems::Physics physics;
    EXPECT_DEATH(physics.step(ctx), "Static circles colliders not handled yet");
}

TEST(Physics, DebugRecords)
{
    SimTestWorld w;
    // 1,000 agents of which 10 are alive: the arrow bound counts the dead too.
    std::vector<ecs::entity> living;
    for (int i = 0; i < 1000; ++i) {
        const bool alive = i % 100 == 0;
        const ecs::entity e = w.AddAgent({float(i), 2.0f}, {1.0f, 0.5f}, 0.25f, 1.0f, alive ? 5 : 0);
        w.reg.get<component::physics>(e).acceleration = {0.0f, -2.0f};
        if (alive) living.push_back(e);
    }
    EXPECT_EQ(systems::ForceInstanceBound(w.reg), 2000u);
    EXPECT_EQ(systems::HitboxInstanceBound(w.reg), 1000u);

    std::vector<ArrowInstance> arrows(2000);
    ASSERT_EQ(systems::WriteForceInstances(w.reg, arrows), 20u);
    // Walked from the last agent to the first.
    const float x = float(900);
    EXPECT_EQ(arrows[0].from, glm::vec3(x, 2.0f, 0.0f));
    EXPECT_EQ(arrows[0].to, glm::vec3(x + 1.0f, 2.5f, 0.0f));
    EXPECT_EQ(arrows[0].width, 0.2f);
    EXPECT_EQ(arrows[0].color, 0xFF00FF00u);
    EXPECT_EQ(arrows[1].from, arrows[0].to);
    EXPECT_EQ(arrows[1].to, glm::vec3(x + 1.0f, 0.5f, 0.0f));
    EXPECT_EQ(arrows[1].width, 0.1f);
    EXPECT_EQ(arrows[1].color, PALETTE_2);
    for (u64 i = 0; i < 20; ++i) {
        EXPECT_EQ(arrows[i].param, 0.0f);
        EXPECT_EQ(arrows[i].from.z, 0.0f);
        EXPECT_EQ(arrows[i].to.z, 0.0f);
    }
    // Room for fewer records than the agents need: writing stops there, mid-agent if need be.
    std::vector<ArrowInstance> three(3);
    EXPECT_EQ(systems::WriteForceInstances(w.reg, three), 3u);

    std::vector<CircleInstance> circles(1000);
    ASSERT_EQ(systems::WriteHitboxInstances(w.reg, circles), 10u);
    EXPECT_EQ(circles[0].center, glm::vec3(x, 2.0f, 7.0f));
    EXPECT_EQ(circles[0].radius, 0.25f);
    EXPECT_EQ(circles[0].param, 0.9f);
    EXPECT_EQ(circles[0].color, 0xFFFFFFFFu);
}

// --- Threads: run under ThreadSanitizer too ----------------------------------------------------------

// A crowded field: 10,000 agents on 60 x 60, moving every which way, some of them dead, some pushing
// past the borders, a few cells blocked. Ticks of tree build, physics and borders.
struct CrowdState {
    std::vector<component::position> positions;
    std::vector<component::physics> bodies;
};

CrowdState RunCrowd(int threads, int ticks)
{
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    SimTestWorld w(60, 60);
    for (int x = 20; x < 25; ++x) w.nav_grid.SetBlocked({float(x) + 0.5f, 30.5f});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-1.0f, 61.0f), speed(-3.0f, 3.0f), unit(0.0f, 1.0f);
    std::vector<ecs::entity> agents;
    for (int i = 0; i < 10000; ++i) {
        const ecs::entity e = w.AddAgent({place(rng), place(rng)}, {speed(rng), speed(rng)}, 0.2f + 0.15f * unit(rng),
                                         0.5f + unit(rng), i % 17 == 0 ? 0 : 10);
        w.reg.get<component::physics>(e).force = {speed(rng), speed(rng)};
        agents.push_back(e);
    }
    systems::Physics physics;
    systems::Borders borders;
    for (int t = 0; t < ticks; ++t) {
        w.CollectAndBuildTree();
        SimContext ctx = w.Context(t);
        physics.step(ctx);
        borders.step(ctx);
    }
    CrowdState state;
    for (ecs::entity e : agents) {
        state.positions.push_back(w.reg.get<component::position>(e));
        state.bodies.push_back(w.reg.get<component::physics>(e));
    }
    return state;
}

TEST(PhysicsThreads, CrowdEndsBitIdenticalOnOneAndEightThreads)
{
    const CrowdState one = RunCrowd(1, 5);
    const CrowdState eight = RunCrowd(8, 5);
    ASSERT_EQ(one.positions.size(), eight.positions.size());
    EXPECT_EQ(std::memcmp(one.positions.data(), eight.positions.data(), one.positions.size() * sizeof(component::position)), 0);
    EXPECT_EQ(std::memcmp(one.bodies.data(), eight.bodies.data(), one.bodies.size() * sizeof(component::physics)), 0);
    // And the crowd did interact: somebody was pushed hard enough to show.
    float largest = 0.0f;
    for (const auto& b : one.bodies) largest = std::max(largest, std::abs(b.acceleration.x));
    EXPECT_GT(largest, 1.0f);
}

} // namespace
