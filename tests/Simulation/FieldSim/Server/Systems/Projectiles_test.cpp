/*
 * Tests the projectile system. Each step takes the shots queued in agents' ProjectileBuffer
 * components into a flying list and moves each one speed × dt along its flight. A shot that ends
 * its flight either strikes the first agent the k-d tree reports near its aim, or lands; it joins
 * the landed list only if its record says so. The first fixture holds a registry, a
 * ProjectileTable with two records, an agent tree that must be built before stepping, and the
 * death list that step appends to. The second fixture draws both lists through a SpriteRenderer on
 * a GL context, then reads back the batches and pixels.
 */
#include "Simulation/FieldSim/Server/Systems/Projectiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AgentFixtures.h"
#include "Engine/Camera.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteRenderer.h"
#include "support/GLContext.h"
#include "support/TickLength.h"
#include "Simulation/FieldSim/Server/ProjectileTable.h"
#include "Simulation/FieldSim/Server/Systems/Health.h"

namespace {

using systest::MakeAgent;

// Subtracted in every expected angle: a shot flying along +x has rotation -QUARTER_TURN, and in
// general the angle is -atan2(dy, dx) - QUARTER_TURN.
constexpr float QUARTER_TURN = 0.7853982f;

class ProjectilesTest : public ::testing::Test {
protected:
    ProjectilesTest()
    {
        // The arrow's record has draw_landed set, so its landings stay on the ground; the stone's
        // record is the same except that it vanishes on landing.
        m_arrow = AddRecord("Items/Projectiles/arrow.json", 0.5f, true);
        m_vanishing = AddRecord("Items/Projectiles/stone.json", 0.5f, false);
    }

    // Every record shares texture 5 and scale (0.3, 0.4), so only weight and draw_landed differ;
    // the index Add returns is what shots and sprite calls use as the projectile id.
    u32 AddRecord(const char* key, float weight, bool draw_landed)
    {
        ProjectileRecord r;
        r.name = key;
        r.texture = 5;
        r.scale = {0.3f, 0.4f};
        r.weight = weight;
        r.draw_landed = draw_landed;
        return m_table.Add(key, r);
    }

    // Hands a shot to an agent's buffer, as the ranged task does.
    void Shoot(glm::vec2 from, glm::vec2 at, float speed, u32 projectile)
    {
        // The shooter is made lazily, far from every aim the tests use, so its own shots never
        // reach it.
        if (m_shooter == ecs::null) m_shooter = MakeAgent(m_reg, {.at = {-500.0f, -500.0f}});
        m_reg.get<component::ProjectileBuffer>(m_shooter).projectiles.push_back({from, at, speed, projectile});
    }

    // DT is the fixed tick length; the tests take a speed of 30 to move exactly one unit per step
    // with it.
    void Step(u64 tick, float dt = DT) { m_system.step(m_reg, m_table, m_tree, tick, dt, m_dead); }

    // Built from the agents in m_reg at the time of the call; hits are found through this tree, so
    // targets must exist before it is built.
    void BuildTree() { systest::BuildAgentsTree(m_reg, m_tree); }

    i32 HP(ecs::entity e) const { return m_reg.get<component::Health>(e).GetHP(); }

    ecs::registry m_reg;
    ProjectileTable m_table;
    KdTree m_tree{64};
    // step appends each agent it kills here; Health::step reads the same list so a kill is not
    // listed twice.
    std::vector<ecs::entity> m_dead;
    systems::Projectiles m_system;
    ecs::entity m_shooter = ecs::null;
    u32 m_arrow = 0;
    u32 m_vanishing = 0;
};

TEST_F(ProjectilesTest, AShotFliesOneStepATickAndLandsJustShortOfItsAim)
{
    BuildTree(); // nobody to hit
    Shoot({0, 0}, {10.5f, 0}, 30.0f, m_arrow);
    // Aimed 10.5 away at one unit per step, each of the first ten steps leaves more than a step to
    // go, so the shot stays in the air at x = tick.
    for (u64 tick = 1; tick <= 10; ++tick) {
        Step(tick);
        ASSERT_EQ(m_system.GetFlying().size(), 1u) << "tick " << tick;
        EXPECT_FLOAT_EQ(m_system.GetFlying()[0].position.x, static_cast<float>(tick));
    }
    // Half a unit left, a whole step to go: it lands in its eleventh tick, 0.99 of the way on.
    Step(11);
    EXPECT_TRUE(m_system.GetFlying().empty());
    ASSERT_EQ(m_system.GetLanded().size(), 1u);
    const LandedProjectile& l = m_system.GetLanded()[0];
    // 10 + 0.99 × 0.5 = 10.495, then pulled back LANDED_SET_BACK against the direction of flight.
    EXPECT_FLOAT_EQ(l.x, 10.495f - systems::Projectiles::LANDED_SET_BACK);
    EXPECT_FLOAT_EQ(l.y, 0.0f);
    EXPECT_FLOAT_EQ(l.angle, -QUARTER_TURN);
    EXPECT_EQ(l.projectile, m_arrow);
}

TEST_F(ProjectilesTest, LandingRules)
{
    // A NaN aim checks that a shot with no finite target leaves neither a flying nor a landed
    // record.
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        glm::vec2 from, at;
        float speed;
        u32 projectile; // 0 lies where it lands, 1 vanishes
        bool lands_in_first_tick;
        size_t landed;
        glm::vec2 landed_at;
        float angle;
    };
    const float back = systems::Projectiles::LANDED_SET_BACK;
    // The set-back follows the unit flight direction. In the (3, 4) case that is (0.6, 0.8), and
    // at speed 600 a step covers 20, so the shot lands at 0.99 × (3, 4) at once. Flying toward -y,
    // the set-back adds to y. An aim equal to the start gives no direction, so there is no
    // set-back and the angle is -QUARTER_TURN.
    const Case cases[] = {
        {"remaining way just longer than a step flies on", {0, 0}, {1.001f, 0}, 30.0f, 0, false, 0, {}, 0},
        {"remaining way equal to the step lands", {0, 0}, {1.0f, 0}, 30.0f, 0, true, 1, {0.99f - back, 0}, -QUARTER_TURN},
        {"diagonal landing is set back along the flight",
         {0, 0}, {3.0f, 4.0f}, 600.0f, 0, true, 1,
         {2.97f - 0.6f * back, 3.96f - 0.8f * back}, -std::atan2(4.0f, 3.0f) - QUARTER_TURN},
        {"flying up (-y) turns the arrow the other way",
         {5, 5}, {5, 4.5f}, 30.0f, 0, true, 1, {5.0f, 4.505f + back}, -std::atan2(-1.0f, 0.0f) - QUARTER_TURN},
        {"a miss that does not stay vanishes", {0, 0}, {0.5f, 0}, 30.0f, 1, true, 0, {}, 0},
        {"a shot aimed at its own position lands in place, unmoved", {2, 3}, {2, 3}, 30.0f, 0, true, 1, {2, 3},
         -QUARTER_TURN},
        {"a shot at no finite point is dropped", {0, 0}, {NaN, 0}, 30.0f, 0, true, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh registry, system and empty tree, so nothing can be struck and
        // only the landing rules act.
        ecs::registry reg;
        KdTree tree(8);
        tree.Build(nullptr, 0);
        std::vector<ecs::entity> dead;
        systems::Projectiles system;
        const ecs::entity shooter = MakeAgent(reg, {});
        reg.get<component::ProjectileBuffer>(shooter).projectiles.push_back(
            {c.from, c.at, c.speed, c.projectile == 0 ? m_arrow : m_vanishing});
        system.step(reg, m_table, tree, 1, DT, dead);
        // An empty flying list after one step means the shot landed, vanished or was dropped.
        EXPECT_EQ(system.GetFlying().empty(), c.lands_in_first_tick);
        ASSERT_EQ(system.GetLanded().size(), c.landed);
        if (c.landed) {
            const LandedProjectile& l = system.GetLanded()[0];
            EXPECT_NEAR(l.x, c.landed_at.x, 1e-5f);
            EXPECT_NEAR(l.y, c.landed_at.y, 1e-5f);
            EXPECT_NEAR(l.angle, c.angle, 1e-6f);
        }
        // Whatever stays in the air must hold finite coordinates, which guards the NaN case.
        for (const FlyingProjectile& p : system.GetFlying()) {
            EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
        }
    }
}

TEST_F(ProjectilesTest, DamageIsWeightTimesSpeedTruncated)
{
    struct Case {
        float weight;
        float speed;
        i32 hp_after; // of 100
    };
    // Damage is weight × speed cut toward zero: 0.5 × 30 = 15 leaves 85, and a negative product
    // deals nothing. 1e30 × 30 is held at the largest i32, so HP becomes 100 minus that value
    // without wrapping.
    const Case cases[] = {
        {0.5f, 30.0f, 85},
        {0.33f, 30.0f, 91}, // 9.9 deals 9
        {-0.01f, 30.0f, 100}, // -0.3 deals nothing
        {1e30f, 30.0f, 100 - std::numeric_limits<i32>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        ecs::registry reg;
        ProjectileTable table;
        ProjectileRecord r;
        r.weight = c.weight;
        r.draw_landed = true;
        table.Add("Items/Projectiles/p.json", r);
        const ecs::entity target = MakeAgent(reg, {.at = {1.0f, 0.0f}, .hp = 100});
        KdTree tree(8);
        systest::BuildAgentsTree(reg, tree);
        // The buffer belongs to the target itself, and the shot ends this tick exactly on it, so a
        // shooter's own shot can strike it.
        reg.get<component::ProjectileBuffer>(target).projectiles.push_back({{0, 0}, {1.0f, 0}, c.speed, 0});
        std::vector<ecs::entity> dead;
        systems::Projectiles system;
        system.step(reg, table, tree, 1, DT, dead);
        EXPECT_EQ(reg.get<component::Health>(target).GetHP(), c.hp_after);
        // A shot spent on an agent never lies on the ground, whatever its damage.
        EXPECT_TRUE(system.GetLanded().empty());
    }
}

TEST_F(ProjectilesTest, OnlyTheFirstAgentTheTreeReachesIsStruck)
{
    // Both within 0.25 of the aim; of two points the tree's root is the one with the larger x,
    // and a query reports the root first.
    const ecs::entity left = MakeAgent(m_reg, {.at = {10.4f, 0.0f}, .hp = 100});
    const ecs::entity right = MakeAgent(m_reg, {.at = {10.6f, 0.0f}, .hp = 100});
    BuildTree();
    Shoot({10.5f, 0}, {10.5f, 0.0f}, 30.0f, m_arrow);
    Step(1);
    // The right agent (x 10.6) is the root and is struck for 15; the left one, also in range, is
    // spared, so a shot strikes at most one agent.
    EXPECT_EQ(HP(right), 85);
    EXPECT_EQ(HP(left), 100);
    EXPECT_TRUE(m_system.GetLanded().empty());
}

TEST_F(ProjectilesTest, TheHitTestIsStrictAndAboutTheAimPoint)
{
    // 0.25 from the aim exactly: missed. The shot stops short of the aim, but the aim decides.
    const ecs::entity at_radius = MakeAgent(m_reg, {.at = {5.0f, 0.25f}, .hp = 100});
    const ecs::entity at_aim = MakeAgent(m_reg, {.at = {20.0f, 0.0f}, .hp = 100});
    BuildTree();
    // Remaining 0.5, less than a step, so it ends this tick; its aim is exactly 0.25 from
    // at_radius, which the strict test rejects.
    Shoot({4.5f, 0}, {5.0f, 0}, 30.0f, m_arrow);
    // Remaining exactly one step, so it ends this tick with its aim right on at_aim.
    Shoot({19.0f, 0}, {20.0f, 0.0f}, 30.0f, m_arrow);
    Step(1);
    EXPECT_EQ(HP(at_radius), 100);
    EXPECT_EQ(HP(at_aim), 85);
    // Only the miss lands; the hit is spent on the agent.
    EXPECT_EQ(m_system.GetLanded().size(), 1u);
}

TEST_F(ProjectilesTest, KillsAreListedOnceAndCorpsesInTheTreeStillTakeHits)
{
    const ecs::entity target = MakeAgent(m_reg, {.at = {3.0f, 3.0f}, .hp = 20});
    BuildTree();
    // Three shots from half a unit around the target, each ending this tick for 15 damage, take HP
    // 20 → 5 → -10 → -25.
    Shoot({3, 2.5f}, {3, 3}, 30.0f, m_arrow);
    Shoot({3, 3.5f}, {3, 3}, 30.0f, m_arrow);
    Shoot({2.5f, 3}, {3, 3}, 30.0f, m_arrow);
    Step(8);
    EXPECT_EQ(HP(target), 20 - 45);
    // The target is listed once even though later hits land on it below zero; its death tick is
    // the step's tick.
    EXPECT_EQ(m_dead, std::vector<ecs::entity>{target});
    EXPECT_EQ(m_reg.get<component::Health>(target).GetDeathTick(), 8u);

    // Melee later in the same tick does not list it a second time.
    const ecs::entity attacker = MakeAgent(m_reg, {});
    m_reg.get<component::MeleeAttackBuffer>(attacker).targets.push_back(target);
    systems::Health health;
    // Passing the same m_dead list lets Health::step see the kill it already holds.
    health.step(m_reg, 8, m_dead, m_tree);
    EXPECT_EQ(m_dead, std::vector<ecs::entity>{target});
}

TEST_F(ProjectilesTest, EveryBufferIsTakenOverAndShotsFlyInTheTickTheyAreReleased)
{
    BuildTree();
    const ecs::entity a = MakeAgent(m_reg, {});
    const ecs::entity b = MakeAgent(m_reg, {});
    // Three shots in two buffers, one at speed 60, so each moves its own speed / 30 in the step
    // that takes it.
    m_reg.get<component::ProjectileBuffer>(a).projectiles = {{{0, 0}, {100, 0}, 30.0f, m_arrow},
                                                             {{0, 10}, {100, 10}, 30.0f, m_arrow}};
    m_reg.get<component::ProjectileBuffer>(b).projectiles = {{{0, 20}, {100, 20}, 60.0f, m_arrow}};
    Step(1);
    // step empties every buffer it takes shots from, so no shot is launched twice.
    m_reg.view<component::ProjectileBuffer>().each(
        [](const component::ProjectileBuffer& buffer) { EXPECT_TRUE(buffer.projectiles.empty()); });
    ASSERT_EQ(m_system.GetFlying().size(), 3u);
    for (const FlyingProjectile& p : m_system.GetFlying()) EXPECT_FLOAT_EQ(p.position.x, p.speed / 30.0f);
}

TEST_F(ProjectilesTest, LandingProjectilesAreRemovedWithoutLosingTheOthers)
{
    BuildTree();
    // Interleaved short and long shots: the short ones land in the first tick, and every long one
    // that moves into a freed slot is still flown in that tick.
    for (int i = 0; i < 6; ++i) {
        const float y = static_cast<float>(i);
        // Even i aims 0.5 ahead and lands at once; odd i aims 50 ahead and flies on.
        Shoot({0, y}, {i % 2 == 0 ? 0.5f : 50.0f, y}, 30.0f, m_arrow);
    }
    Step(1);
    ASSERT_EQ(m_system.GetFlying().size(), 3u);
    for (const FlyingProjectile& p : m_system.GetFlying()) {
        // Only long shots remain, each moved exactly once: removing the landed ones skipped none
        // and stepped none twice.
        EXPECT_EQ(p.target.x, 50.0f);
        EXPECT_FLOAT_EQ(p.position.x, 1.0f);
    }
    EXPECT_EQ(m_system.GetLanded().size(), 3u);
}

TEST_F(ProjectilesTest, SpriteRecords)
{
    const ProjectileRecord& record = m_table.GetRecords()[m_arrow];
    // At (10, 20) and aimed at (13, 24), so the flight direction is (0.6, 0.8).
    const FlyingProjectile flying{{10.0f, 20.0f}, {13.0f, 24.0f}, 30.0f, m_arrow};
    const SpriteInstance f = systems::Projectiles::FlyingSprite(flying, record);
    // The depth is 2020 at y = 20 here and -1991 at y = 9 for the landed sprite below, which puts
    // flying sprites well above landed ones.
    EXPECT_EQ(f.position, glm::vec3(10.0f, 20.0f, 2020.0f));
    // Forward along the flight by the length of the scale (0.3, 0.4): 0.5.
    EXPECT_NEAR(f.offset.x, 0.3f, 1e-6f);
    EXPECT_NEAR(f.offset.y, 0.4f, 1e-6f);
    EXPECT_EQ(f.size, glm::vec2(0.3f, 0.4f));
    // Same rule as a landing angle: -atan2(dy, dx) - QUARTER_TURN.
    EXPECT_FLOAT_EQ(f.rotation, -std::atan2(4.0f, 3.0f) - QUARTER_TURN);
    EXPECT_EQ(f.color, 0xFFFFFFFFu);
    EXPECT_EQ(f.frame, 0);

    // At its aim (only ever between a launch and its first step): no direction, no NaN.
    const SpriteInstance still = systems::Projectiles::FlyingSprite({{1, 1}, {1, 1}, 30.0f, m_arrow}, record);
    EXPECT_EQ(still.offset, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(still.rotation, -QUARTER_TURN);

    // A landed record {x, y, angle, projectile} is drawn with no offset and its stored angle as
    // the rotation.
    const SpriteInstance l = systems::Projectiles::LandedSprite({7.0f, 9.0f, 1.25f, m_arrow}, record);
    EXPECT_EQ(l.position, glm::vec3(7.0f, 9.0f, -1991.0f));
    EXPECT_EQ(l.offset, glm::vec2(0.0f));
    EXPECT_EQ(l.rotation, 1.25f);
    EXPECT_EQ(l.size, glm::vec2(0.3f, 0.4f));
}

TEST_F(ProjectilesTest, TheListsAreReservedForAMillionEach)
{
    EXPECT_GE(m_system.GetFlying().capacity(), systems::Projectiles::RESERVED);
    EXPECT_GE(m_system.GetLanded().capacity(), systems::Projectiles::RESERVED);
}

TEST_F(ProjectilesTest, AShotOfAnUnknownProjectileIsABrokenInvariant)
{
    BuildTree();
    Shoot({0, 0}, {5, 0}, 30.0f, 7);
    // Index 7 with only two records: step must abort with this message.
    EXPECT_DEATH(Step(1), "projectile index out of range");
}

// Drawn through a camera whose world units are window pixels.
class ProjectilesDraw : public GLContextTest {
protected:
    void SetUp() override
    {
        GLContextTest::SetUp();
        // With no GL context the test is skipped before any GL work; the agent tree is built
        // empty, so every shot misses.
        if (IsSkipped()) return;
        m_tree.Build(nullptr, 0);
    }

    // Each call adds a one-colour sheet and a record that uses it, so every projectile has its own
    // texture; the key is numbered by the table's size so it stays unique.
    u32 AddColouredRecord(u32 colour, glm::vec2 scale = {12.0f, 12.0f})
    {
        m_sheets.push_back(rtest::MakeSolidSheet(colour));
        ProjectileRecord r;
        r.texture = m_sheets.back()->GetID();
        r.scale = scale;
        r.weight = 1.0f;
        r.draw_landed = true;
        return m_table.Add("Items/Projectiles/" + std::to_string(m_table.Size()) + ".json", r);
    }

    // A shot heading right that is at `at` after its first step.
    void Launch(glm::vec2 at, u32 projectile)
    {
        if (m_shooter == ecs::null) m_shooter = MakeAgent(m_reg, {.at = {-500.0f, -500.0f}});
        // From one unit behind `at` toward a point 1000 ahead: one step at speed 30 brings it to
        // `at`, and it keeps flying.
        m_reg.get<component::ProjectileBuffer>(m_shooter).projectiles.push_back(
            {at - glm::vec2(1.0f, 0.0f), at + glm::vec2(1000.0f, 0.0f), 30.0f, projectile});
    }

    void Step() { m_system.step(m_reg, m_table, m_tree, 1, DT, m_dead); }

    std::vector<std::shared_ptr<SpriteSheet>> m_sheets;
    ecs::registry m_reg;
    ProjectileTable m_table;
    KdTree m_tree{8};
    std::vector<ecs::entity> m_dead;
    systems::Projectiles m_system;
    ecs::entity m_shooter = ecs::null;
    // Camera at the origin with a 256 × 256 view.
    Camera m_camera{{0.0f, 0.0f, 0.0f}, 256.0f, 256.0f};
    SpriteRenderer m_renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
};

TEST_F(ProjectilesDraw, MoreThanSixteenTexturesStartAnotherBatchAndNeverUseSlotSeventeen)
{
    std::vector<u32> colours;
    for (u32 i = 0; i < 20; ++i) {
        // Twenty opaque colours that differ in one channel, so each sprite can be told apart in
        // the readback.
        colours.push_back(0xFF000000u | (i * 12 + 10) << 8 | 0x40u);
        const u32 projectile = AddColouredRecord(colours.back());
        // A 5 × 4 grid of shots, 45 pixels apart, starting at (20, 20).
        Launch({20.0f + static_cast<float>(i % 5) * 45.0f, 20.0f + static_cast<float>(i / 5) * 45.0f}, projectile);
    }
    Step();
    m_system.Draw(m_table, m_camera, m_renderer);

    const SpriteBatchList* batches = m_system.GetFlyingBatches();
    ASSERT_NE(batches, nullptr);
    // 16 distinct textures fill the first batch, and the remaining 4 open a second.
    ASSERT_EQ(batches->GetUsed(), 2u);
    u32 drawn = 0;
    for (u64 b = 0; b < batches->GetUsed(); ++b) {
        const SpriteInstanceBatch& batch = batches->GetBatches()[b];
        drawn += batch.GetCount();
        for (const SpriteInstance& s : rtest::ReadBuffer<SpriteInstance>(batch.GetInstanceBufferID(), batch.GetCount())) {
            // A textured sprite never takes slot 0, and no slot goes past its batch's texture
            // count.
            EXPECT_GE(s.texture_slot, 1u);
            EXPECT_LE(s.texture_slot, batch.GetTextureCount());
        }
    }
    EXPECT_EQ(drawn, 20u);
    EXPECT_EQ(batches->GetBatches()[0].GetCount(), 16u);

    // Each shot shows its own image, a scale's length (about 17 pixels) ahead of where it is.
    for (u32 i = 0; i < 20; ++i) {
        // 17 ≈ the length of (12, 12), the offset along +x where each sprite is drawn.
        const int x = 20 + static_cast<int>(i % 5) * 45 + 17;
        const int y = 20 + static_cast<int>(i / 5) * 45;
        EXPECT_TRUE(rtest::ColorNear(ReadPixel(x, y), colours[i])) << "projectile " << i;
    }
}

TEST_F(ProjectilesDraw, OnlyProjectilesWithinAUnitOfTheViewAreWritten)
{
    const u32 arrow = AddColouredRecord(0xFF0000FFu);
    // The view spans 0 to 256 on each axis: -0.9 and 256.9 are within a unit of it and get
    // written, -1.1 and 257.1 do not.
    for (glm::vec2 at : {glm::vec2(-0.9f, 50.0f), glm::vec2(-1.1f, 60.0f), glm::vec2(100.0f, 256.9f),
                         glm::vec2(100.0f, 257.1f)})
        Launch(at, arrow);
    Step();
    m_system.Draw(m_table, m_camera, m_renderer);
    const SpriteBatchList* flying = m_system.GetFlyingBatches();
    ASSERT_EQ(flying->GetUsed(), 1u);
    EXPECT_EQ(flying->GetBatches()[0].GetCount(), 2u);
    // Nothing has landed, so the landed pass uses no batch.
    EXPECT_EQ(m_system.GetLandedBatches()->GetUsed(), 0u);
}

TEST_F(ProjectilesDraw, LandedArrowsLieUnderFlyingOnes)
{
    const u32 red = AddColouredRecord(0xFF0000FFu);
    const u32 green = AddColouredRecord(0xFF00FF00u, {4.0f, 4.0f});
    // A red shot that lands at once (aimed half a unit ahead) and misses ...
    m_shooter = MakeAgent(m_reg, {.at = {-500.0f, -500.0f}});
    auto& shots = m_reg.get<component::ProjectileBuffer>(m_shooter).projectiles;
    // Aimed half a unit ahead, it lands at once at 100.495 - LANDED_SET_BACK, and its record keeps
    // landings.
    shots.push_back({{100, 100}, {100.5f, 100}, 30.0f, red});
    Step();
    ASSERT_EQ(m_system.GetLanded().size(), 1u);
    // ... and a small green one in the air over it, drawn a scale's length ahead of its position.
    const LandedProjectile l = m_system.GetLanded()[0];
    // The drawn offset is the scale's length along the flight, about 5.66 for (4, 4).
    const float ahead = glm::length(glm::vec2(4.0f, 4.0f));
    // After one step the green shot sits at l.x - ahead, so it is drawn centred on the landed
    // arrow.
    shots.push_back({{l.x - 1.0f - ahead, l.y}, {l.x + 1000.0f, l.y}, 30.0f, green});
    Step();
    m_system.Draw(m_table, m_camera, m_renderer);
    // Green wins where both sprites cover the pixel: flying sprites are drawn over landed ones.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(static_cast<int>(l.x), static_cast<int>(l.y)), 0xFF00FF00u));
    // Beyond the green one's reach the red arrow shows.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(static_cast<int>(l.x) - 6, static_cast<int>(l.y)), 0xFF0000FFu));
    // 30 pixels off lies outside the 12-pixel red sprite, so the black background shows.
    EXPECT_TRUE(rtest::ColorNear(ReadPixel(static_cast<int>(l.x) - 30, static_cast<int>(l.y)), 0xFF000000u));
}

} // namespace
