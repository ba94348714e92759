#include "Simulation/FieldSim/Server/Steering.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "ImGuiDriver.h"

namespace {

constexpr float H = 1.0f / 30.0f;

component::physics MakeBody(glm::vec2 velocity, glm::vec2 acceleration = {0, 0}, glm::vec2 force = {0, 0},
                            float mass = 1.0f)
{
    component::physics b;
    b.velocity = velocity;
    b.acceleration = acceleration;
    b.force = force;
    b.mass = mass;
    return b;
}

void ExpectVec(glm::vec2 got, glm::vec2 want, float tol = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(Integrate, VerletStepWithDragAndClamps)
{
    struct Case {
        const char* name;
        component::physics body;
        glm::vec2 acceleration;  // stored afterwards
        glm::vec2 moved;         // position change
        glm::vec2 velocity;      // afterwards
    };
    const Case cases[] = {
        {"coasting: drag only", MakeBody({1, 0}), {-0.97f, 0}, {H, 0}, {1 + (0 - 0.97f) * H / 2, 0}},
        {"the position uses the previous acceleration", MakeBody({1, 0}, {0.5f, 0}), {-0.97f, 0},
         {H + H * H / 2 * 0.5f, 0}, {1 + (0.5f - 0.97f) * H / 2, 0}},
        {"acceleration clamped to length 10 along the force", MakeBody({0, 0}, {0, 0}, {1000, 0}), {10, 0}, {0, 0},
         {10 * H / 2, 0}},
        {"force divided by mass", MakeBody({0, 0}, {0, 0}, {0, 4}, 2.0f), {0, 2}, {0, 0}, {0, 2 * H / 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        component::physics body = c.body;
        component::position pos{10, 20, 7};
        body.Integrate(pos, H);
        ExpectVec(body.acceleration, c.acceleration);
        ExpectVec({pos.x - 10, pos.y - 20}, c.moved);
        EXPECT_EQ(pos.z, 7.0f);
        ExpectVec(body.velocity, c.velocity);
        EXPECT_EQ(body.force, glm::vec2(0, 0));
    }
}

TEST(Integrate, SpeedIsClampedToThreeInItsOwnDirection)
{
    component::physics body = MakeBody({3, 1}, {0, 0}, {3.0f * 0.97f, 0.97f}); // force cancels the drag
    component::position pos{};
    body.Integrate(pos, H);
    EXPECT_NEAR(glm::length(body.velocity), 3.0f, 1e-5f);
    EXPECT_NEAR(body.velocity.y / body.velocity.x, 1.0f / 3.0f, 1e-5f);

    // Under drag alone a body slows down and never reverses.
    component::physics coasting = MakeBody({2, -1});
    for (int i = 0; i < 300; ++i) {
        const glm::vec2 before = coasting.velocity;
        coasting.Integrate(pos, H);
        ASSERT_LT(glm::length(coasting.velocity), glm::length(before));
        ASSERT_GT(coasting.velocity.x, 0.0f);
    }
}

TEST(Collision, AgentPairs)
{
    struct Case {
        const char* name;
        glm::vec2 pb;
        component::physics a, b;
        float ra, rb;
        glm::vec2 force; // added to A
    };
    const float D = 2.0f * std::sqrt(20.0f * 0.5f); // critical damping for masses 1 and 1
    const Case cases[] = {
        {"apart at the rest distance", {0.6f, 0}, MakeBody({0, 0}), MakeBody({0, 0}), 0.3f, 0.3f, {0, 0}},
        {"apart beyond it", {0.7f, 0}, MakeBody({0, 0}), MakeBody({0, 0}), 0.3f, 0.3f, {0, 0}},
        {"same point", {0, 0}, MakeBody({1, 0}), MakeBody({0, 0}), 0.3f, 0.3f, {0, 0}},
        {"half overlap at rest", {0.3f, 0}, MakeBody({0, 0}), MakeBody({0, 0}), 0.3f, 0.3f, {-10, 0}},
        {"B moving away adds pull along x", {0.3f, 0}, MakeBody({0, 0}), MakeBody({1, 0}), 0.3f, 0.3f, {D - 10, 0}},
        // Per axis: each axis takes its own relative velocity times its own normal component squared.
        {"diagonal normal, relative velocity on x only", {0.18f, 0.24f}, MakeBody({0, 0}), MakeBody({1, 0}), 0.3f, 0.3f,
         {D * 0.36f - 10 * 0.6f, -10 * 0.8f}},
        // Stiffness follows the smaller mass; damping the reduced mass.
        {"heavy neighbour", {0.3f, 0}, MakeBody({0, 0}), MakeBody({0, 0}, {0, 0}, {0, 0}, 100.0f), 0.3f, 0.3f, {-10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        component::physics a = c.a;
        const component::physics b = c.b;
        ResolveAgentCollision(a, {0, 0}, c.ra, c.pb, b, c.rb);
        ExpectVec(a.force, c.force, 1e-4f);
        EXPECT_EQ(a.velocity, c.a.velocity); // forces only
    }
}

// The product of two masses overflowed a float from about 1.8e19 on: the damping became infinite and
// the push NaN, which made the agent vanish and spread to every agent it touched. Masses that heavy
// still get their push; bodies whose push does not fit a float at all get none, never a NaN.
TEST(Collision, HeavyBodiesGetAFinitePushOrNone)
{
    struct Case {
        float mass;
        float force_x; // B moves away at 1 along x, half overlap: D - k / 2 with k = 20 x mass
    };
    const auto expected = [](double mass) {
        const double k = 20.0 * mass;
        return static_cast<float>(2.0 * std::sqrt(k * mass / 2.0) - k * 0.5);
    };
    const Case cases[] = {
        {1.0f, expected(1.0)},
        {1e20f, expected(1e20)},
        {1e30f, expected(1e30)},
        {3e38f, 0.0f}, // the stiffness alone is past the float range
    };
    for (const Case& c : cases) {
        component::physics a = MakeBody({0, 0}, {0, 0}, {0, 0}, c.mass);
        const component::physics b = MakeBody({1, 0}, {0, 0}, {0, 0}, c.mass);
        ResolveAgentCollision(a, {0, 0}, 0.3f, {0.3f, 0}, b, 0.3f);
        ASSERT_TRUE(std::isfinite(a.force.x) && std::isfinite(a.force.y)) << c.mass;
        EXPECT_NEAR(a.force.x, c.force_x, std::abs(c.force_x) * 1e-5f) << c.mass;
        EXPECT_EQ(a.force.y, 0.0f) << c.mass;
    }
}

TEST(Collision, StaticObstacleIsStiffAndSlightlyBouncy)
{
    // Agent r 0.3 at 0.5 from an obstacle r 0.3: penetration (0.6 - 0.5) / 0.6, stiffness 100 x mass.
    const float mass = 2.0f;
    component::physics a = MakeBody({0.5f, 0.2f}, {0, 0}, {1, 1}, mass);
    ResolveStaticCollision(a, {0, 0}, 0.3f, {0.5f, 0}, 0.3f);
    const float k = 100.0f * mass;
    const float reduced = mass * 1e6f / (mass + 1e6f);
    const float D = 1.18231f * std::sqrt(k * reduced);
    EXPECT_NEAR(a.force.x, 1 + D * (0 - 0.5f) - k * (0.1f / 0.6f), 1e-3f);
    EXPECT_NEAR(a.force.y, 1.0f, 1e-6f); // the normal has no y part, so neither damping nor spring acts there

    component::physics clear = MakeBody({1, 0});
    ResolveStaticCollision(clear, {0, 0}, 0.3f, {0.6f, 0}, 0.3f);
    EXPECT_EQ(clear.force, glm::vec2(0, 0));
}

TEST(Collision, RestitutionSetsTheDampingRatio)
{
    // One axis, A at rest, B moving with speed 1 along the normal, no penetration term (R barely above dist).
    struct Case {
        float restitution, zeta;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{0.1f, 0.591155f}, Case{0.5f, 0.2154f}}) {
        component::physics a = MakeBody({0, 0});
        const component::physics b = MakeBody({1, 0});
        CircleCollisionResponse({0, 0}, a, {1, 0}, b, 8.0f, 1.0f + 1e-7f, c.restitution);
        EXPECT_NEAR(a.force.x, 2.0f * c.zeta * std::sqrt(8.0f * 0.5f), 1e-3f) << c.restitution;
    }
}

TEST(Steering, ArriveSeekFleeBrakeObstacle)
{
    struct Case {
        const char* name;
        glm::vec2 got, want;
    };
    const Case cases[] = {
        {"arrive from far: full speed minus velocity", Arrive({0, 0}, {0.5f, 0}, {10, 0}, 2, 5, H), {1.5f, 0}},
        {"arrive too fast inside slowing distance: divided by r", Arrive({0, 0}, {2, 0}, {1, 0}, 2, 5, H),
         {(0.4f - 2.0f) / 0.2f, 0}},
        {"arrive slower than desired: undivided", Arrive({0, 0}, {0.1f, 0}, {1, 0}, 2, 5, H), {0.3f, 0}},
        {"arrive very close: the floor caps the gain", Arrive({0, 0}, {1, 0}, {0.01f, 0}, 2, 5, H),
         {(0.004f - 1.0f) / H, 0}},
        {"arrive on target", Arrive({3, 3}, {1, 1}, {3, 3}, 2, 5, H), {0, 0}},
        {"seek", Seek({0, 0}, {1, 1}, {3, 4}, 5), {2, 3}},
        {"seek on target", Seek({1, 1}, {1, 1}, {1, 1}, 5), {0, 0}},
        {"flee", Flee({0, 0}, {1, 1}, {3, 4}, 5), {-2, -3}},
        {"flee on target", Flee({1, 1}, {1, 1}, {1, 1}, 5), {0, 0}},
        {"brake cancels in two ticks", Brake({3, 0}, H), {-45, 0}},
        {"obstacle steering points from a to b", ObstacleSteering({0, 0}, {2, 0}, 5), {5, 0}},
        {"obstacle steering on the point", ObstacleSteering({1, 2}, {1, 2}, 5), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVec(c.got, c.want, 1e-4f);
    }
}

TEST(Steering, CircleTangentPointsTouchTheCircle)
{
    const glm::vec2 p(2, 0), c(0, 0), offset(10, 20);
    const auto [first, second] = CircleTangentPoints(p, 0.5f, c, 0.5f, offset);
    for (glm::vec2 q : {first - offset, second - offset}) {
        EXPECT_NEAR(glm::length(q - c), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(q - c, q - p), 0.0f, 1e-5f); // the line from p meets the radius at a right angle
    }
    ExpectVec(first - offset, {0.5f, std::sqrt(0.75f)});
    ExpectVec(second - offset, {0.5f, -std::sqrt(0.75f)});

    // A point on the circle is its own tangent point, whatever rounding does to its distance (R / dist
    // may come out just above 1); one inside gets the circle's point toward it, one on the centre some
    // point of the circle. acos is steep at 1, so a rounding of dist turns the points a little.
    struct Case {
        const char* name;
        glm::vec2 centre;
        float radius; // r1 + r2, split evenly
        float depth;  // how far inside the circle p lies, as a share of the radius
    };
    const Case cases[] = {
        {"on a unit circle at the origin", {0, 0}, 1.0f, 0.0f},
        {"on a small circle far out on the field", {731.3f, 402.9f}, 0.6f, 0.0f},
        {"on a large circle", {-50.25f, 12.5f}, 37.0f, 0.0f},
        {"inside", {731.3f, 402.9f}, 0.6f, 0.5f},
        {"on the centre", {5.0f, 5.0f}, 2.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (int step = 0; step < 64; ++step) {
            const float angle = static_cast<float>(step) * (2.0f * 3.14159265f / 64.0f) + 0.01f;
            const glm::vec2 dir(std::cos(angle), std::sin(angle));
            const glm::vec2 at = k.centre + (1.0f - k.depth) * k.radius * dir;
            const auto [a, b] = CircleTangentPoints(at, k.radius / 2, k.centre, k.radius / 2, offset);
            for (glm::vec2 q : {a - offset, b - offset}) {
                ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << step;
                EXPECT_NEAR(glm::length(q - k.centre), k.radius, 1e-3f * k.radius) << step;
                if (k.depth < 1.0f) {
                    EXPECT_LT(glm::length(q - (k.centre + k.radius * dir)), 0.05f * k.radius) << step;
                }
            }
        }
    }
}

TEST(BodyEditors, DragsAndRanges)
{
    ImGuiDriver gui;
    component::physics body = MakeBody({0, 0});
    body.mass = 5.0f;
    auto draw = [&] { return EditPhysics(body); };
    EXPECT_FALSE(gui.Frame(draw));
    EXPECT_TRUE(gui.Drag(gui.LastItemCentre(), -1000.0f, draw)); // the mass field: clamped at 1
    EXPECT_EQ(body.mass, 1.0f);
    EXPECT_EQ(body.velocity, glm::vec2(0, 0));

    component::position pos{1, 2, 3};
    auto draw_position = [&] { return EditPosition(pos); };
    EXPECT_FALSE(gui.Frame(draw_position));
    const ImVec2 centre = gui.LastItemCentre();
    // The field holds x, y and z side by side; the middle third is y, unbounded.
    EXPECT_TRUE(gui.Drag(centre, -500.0f, draw_position));
    EXPECT_EQ(pos.x, 1.0f);
    EXPECT_LT(pos.y, 0.0f);
    EXPECT_EQ(pos.z, 3.0f);

    auto collapsed = [&] {
        ImGui::SetNextItemOpen(false);
        return EditPosition(pos);
    };
    EXPECT_FALSE(gui.Drag(centre, 50.0f, collapsed));
}

} // namespace
