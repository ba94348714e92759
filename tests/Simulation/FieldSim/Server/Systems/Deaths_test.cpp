/*
 * Tests the deaths system. It consumes the tick's list of killed agents and switches each one's
 * sprite to a one-shot dying animation chosen by its velocity's facing. It queues the body and
 * sinks it thirty ticks after the first run that saw the death. A fixture builds one sheet whose
 * dying frames differ per facing, kills agents with overwhelming damage, and steps the system tick
 * by tick. The last test chains projectiles, health and deaths through one battle context,
 * checking that a kill is listed once, animated from the right frame and then cleared from the
 * list.
 */
#include "Simulation/FieldSim/Server/Systems/Deaths.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AgentFixtures.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "Simulation/FieldSim/Server/ProjectileTable.h"
#include "Simulation/FieldSim/Server/Systems/Health.h"
#include "Simulation/FieldSim/Server/Systems/Projectiles.h"

namespace {

using systest::MakeAgent;

// One sheet whose dying range differs per facing: RIGHT 40.., LEFT 44.., DOWN 48.., UP 52...
class DeathsTest : public ::testing::Test {
protected:
    // Direction d dies on frames 40 + 4d and walks on 8 + 4d, four frames each. Direction 0
    // therefore dies from 40, and direction 3 from 52.
    DeathsTest()
    {
        AnimationTable table{};
        for (i32 d = 0; d < DIRECTION_COUNT; ++d) {
            table[static_cast<size_t>(Animation::DIE)][static_cast<size_t>(d)] = {40 + 4 * d, 4};
            table[static_cast<size_t>(Animation::WALK)][static_cast<size_t>(d)] = {8 + 4 * d, 4};
        }
        m_sheet = m_sheets.Register("SpriteSheets/soldier.json", std::make_shared<SpriteSheet>("s.png", 0, 64, 64, 8, 8),
                                    table);
    }

    ecs::entity Agent(glm::vec2 velocity)
    {
        const ecs::entity e = MakeAgent(m_reg, {.velocity = velocity, .sheet = m_sheet, .z = 0.5f});
        auto& sprite = m_reg.get<AnimatedSprite>(e);
        // The agent starts on a walk animation (frame 8, tick 90) at depth 0.5, so a death must
        // visibly rewrite the frame, the tick and later the depth.
        sprite.start_frame = 8;
        sprite.frame_count = 4;
        sprite.start_tick = 90;
        return e;
    }

    // Kills the agents in tick `tick`, as the damage systems would list them.
    void Kill(std::initializer_list<ecs::entity> agents, u64 tick)
    {
        for (ecs::entity e : agents) {
            // TakeDamage must report the kill, and the death tick recorded is the tick passed
            // here.
            ASSERT_TRUE(m_reg.get<component::Health>(e).TakeDamage(1000, tick));
            m_dead.push_back(e);
        }
    }

    void RunTicks(u64 first, u64 last)
    {
        for (u64 t = first; t <= last; ++t) {
            // Every step must consume the whole dead list, whether or not it held entries.
            m_deaths.step(m_reg, m_sheets, t, m_dead);
            EXPECT_TRUE(m_dead.empty()) << "tick " << t;
        }
    }

    float Z(ecs::entity e) const { return m_reg.get<component::position>(e).z; }

    ecs::registry m_reg;
    SpriteSheetDB m_sheets{nullptr};
    i32 m_sheet = 0;
    std::vector<ecs::entity> m_dead;
    systems::Deaths m_deaths;
};

TEST_F(DeathsTest, TheDyingAnimationFacesTheWayTheAgentWasMoving)
{
    struct Case {
        glm::vec2 velocity;
        i32 start_frame;
    };
    // Velocity (1,0) picks frame 40, (-1,0) picks 44, (0,1) picks 48 and (0,-1) picks 52. An agent
    // standing still (0,0) falls back to 40.
    const Case cases[] = {{{1, 0}, 40}, {{-1, 0}, 44}, {{0, 1}, 48}, {{0, -1}, 52}, {{0, 0}, 40}};
    for (const Case& c : cases) {
        const ecs::entity e = Agent(c.velocity);
        Kill({e}, 100);
        RunTicks(100, 100);
        const auto& sprite = m_reg.get<AnimatedSprite>(e);
        EXPECT_EQ(sprite.start_frame, c.start_frame) << c.velocity.x << ", " << c.velocity.y;
        EXPECT_EQ(sprite.frame_count, 4u);
        EXPECT_EQ(sprite.start_tick, 100u);
        EXPECT_EQ(sprite.speed, 3u);
        EXPECT_FALSE(sprite.repeat);
        // Three ticks a frame, then the last frame is held for good.
        EXPECT_EQ(sprite.GetFrame(100), c.start_frame);
        // With speed 3 and four frames, tick 111 is 11 ticks in, and 11 / 3 gives frame offset 3,
        // the last one.
        EXPECT_EQ(sprite.GetFrame(111), c.start_frame + 3);
        EXPECT_EQ(sprite.GetFrame(5000), c.start_frame + 3);
    }
}

TEST_F(DeathsTest, ABodySinksThirtyTicksAfterItsDeathAndNotEarlier)
{
    const ecs::entity first = Agent({1, 0});
    const ecs::entity second = Agent({1, 0});
    const ecs::entity bystander = Agent({1, 0});
    Kill({first}, 100);
    // first dies at 100 and second at 105, so they sink at 130 and 135; through tick 129 both stay
    // at 0.5 and both are queued.
    RunTicks(100, 104);
    Kill({second}, 105);
    RunTicks(105, 129);
    EXPECT_EQ(Z(first), 0.5f);
    EXPECT_EQ(m_deaths.GetSinkingQueue().size(), 2u);

    RunTicks(130, 130);
    EXPECT_EQ(Z(first), systems::Deaths::SUNK_DEPTH);
    EXPECT_EQ(Z(second), 0.5f);
    // Sinking pops first from the queue and leaves second, killed later, waiting.
    EXPECT_EQ(m_deaths.GetSinkingQueue().size(), 1u);

    RunTicks(131, 135);
    // second sinks at 135, which empties the queue. The bystander, never killed, keeps depth 0.5.
    EXPECT_EQ(Z(second), -2000.0f);
    EXPECT_TRUE(m_deaths.GetSinkingQueue().empty());
    EXPECT_EQ(Z(bystander), 0.5f);
    // Sunk bodies stay in the registry with all their components.
    EXPECT_TRUE(m_reg.valid(first));
    EXPECT_TRUE((m_reg.all_of<component::Health, AnimatedSprite, component::physics>(first)));
}

TEST_F(DeathsTest, DeathsListedWhileTheSystemDidNotRunCountFromItsFirstRun)
{
    // Killed in deployment at tick 100, where this system does not run; the battle starts at 110.
    const ecs::entity e = Agent({0, 1});
    Kill({e}, 100);
    // The animation starts at the first run's tick, 110, and the sinking delay counts from there
    // too. The body therefore stays up through 139 and sinks at 140, while the recorded death tick
    // remains 100.
    RunTicks(110, 139);
    EXPECT_EQ(m_reg.get<AnimatedSprite>(e).start_tick, 110u);
    EXPECT_EQ(m_reg.get<component::Health>(e).GetDeathTick(), 100u);
    EXPECT_EQ(Z(e), 0.5f);
    RunTicks(140, 140);
    EXPECT_EQ(Z(e), -2000.0f);
}

// The order of a battle tick: projectiles, melee damage, then deaths, all through the battle context.
TEST(DamageAndDeathTick, AKillIsListedOnceAnimatedAndTheListEmptied)
{
    SimTestWorld world;
    AnimationTable table{};
    // Every facing dies from frame 20, so the victim's start frame is 20 whatever its velocity.
    for (auto& d : table[static_cast<size_t>(Animation::DIE)]) d = {20, 5};
    const i32 sheet = world.module.SpriteSheets().Register(
        "SpriteSheets/s.json", std::make_shared<SpriteSheet>("s.png", 0, 64, 64, 8, 8), table);
    ProjectileRecord arrow;
    arrow.weight = 1.0f;
    const u32 projectile = world.module.Projectiles().Add("Items/Projectiles/arrow.json", arrow);

    const ecs::entity victim = MakeAgent(world.reg, {.at = {10, 10}, .hp = 40, .sheet = sheet});
    const ecs::entity survivor = MakeAgent(world.reg, {.at = {20, 10}, .hp = 40, .sheet = sheet});
    const ecs::entity archer = MakeAgent(world.reg, {.at = {10, 0}, .sheet = sheet});
    const ecs::entity swordsman = MakeAgent(world.reg, {.at = {11, 10}, .melee_damage = 15.0f, .sheet = sheet});
    // Builds the agents' tree from all four agents before any damage is dealt.
    world.CollectAndBuildTree();
    // A 30-damage shot and a 15-damage hit on the victim; the hit alone on the survivor.
    world.reg.get<component::ProjectileBuffer>(archer).projectiles.push_back({{10, 9.5f}, {10, 10}, 30.0f, projectile});
    world.reg.get<component::MeleeAttackBuffer>(swordsman).targets = {victim, survivor};

    systems::Projectiles projectiles;
    systems::Health health;
    systems::Deaths deaths;
    SimContext ctx = world.Context(200);
    projectiles.step(ctx);
    health.step(ctx);
    EXPECT_EQ(world.dead_agents, std::vector<ecs::entity>{victim});
    // The victim's 40 hp, minus the 30-damage shot and the 15-damage hit, leaves -5. The survivor
    // takes only the hit: 40 - 15 = 25.
    EXPECT_EQ(world.reg.get<component::Health>(victim).GetHP(), -5);
    EXPECT_EQ(world.reg.get<component::Health>(survivor).GetHP(), 25);
    // The next tick's tree holds the three living agents.
    EXPECT_EQ(world.agents_tree.m_points.size(), 3u);
    deaths.step(ctx);
    // The deaths step empties the list the health step filled, so the kill is handled once.
    EXPECT_TRUE(world.dead_agents.empty());
    EXPECT_EQ(world.reg.get<AnimatedSprite>(victim).start_frame, 20);
    EXPECT_EQ(world.reg.get<AnimatedSprite>(victim).start_tick, 200u);
    // The survivor's sprite is left as it was.
    EXPECT_EQ(world.reg.get<AnimatedSprite>(survivor).start_tick, 0u);
    for (float ms : {projectiles.m_step_ms, health.m_step_ms, deaths.m_step_ms}) EXPECT_GE(ms, 0.0f);
}

} // namespace
