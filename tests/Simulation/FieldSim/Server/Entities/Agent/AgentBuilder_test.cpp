/*
 * Checks that AgentBuilder turns each Set call or flag into its component on Build, and adds
 * nothing for an empty template. Its defaults fill any part whose flag is set by hand. Copies
 * share the sprite sheet and keep their own fields. SetAI picks IdleRanged or IdleShieldWall,
 * seeded from the spawn point. A ranged AI without a bow dies in Build.
 */
#include "Simulation/FieldSim/Server/Entities/Agent/AgentBuilder.h"

#include <gtest/gtest.h>

#include <memory>

#include "ECS/Registry.h"
#include "Renderer/AnimatedSprite.h"
#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/IdleTask.h"
#include "Simulation/FieldSim/Server/SimulationStorages.h"

namespace {

// Storages are reserved once per test, before any entity is built.
struct AgentBuilderTest : ::testing::Test {
    ecs::registry reg;
    AgentBuilderTest() { ReserveSimulationStorages(reg); }

    template <class... Ts>
    bool HasAny(ecs::entity e) const
    {
        // True when the entity has at least one of the listed components.
        return reg.any_of<Ts...>(e);
    }
};

// 4 columns of 64 x 32 pixel cells, never uploaded.
std::shared_ptr<SpriteSheet> Sheet() { return std::make_shared<SpriteSheet>("sheet.png", 0, 256, 64, 4, 2); }

TEST_F(AgentBuilderTest, AnEmptyTemplateBuildsABareEntity)
{
    const AgentBuilder b;
    const ecs::entity e = b.Build(reg);
    EXPECT_TRUE(reg.valid(e));
    // Even AgentAI and Team are absent, so Build adds only parts that were asked for.
    EXPECT_FALSE((HasAny<component::position, component::physics, component::circle_collider,
                         component::circle_collider_static, component::Health, AnimatedSprite, component::Team,
                         component::Movement, component::MeleeAttackBuffer, component::MeleeWeapon,
                         component::ProjectileBuffer, component::RangedWeapon, component::AgentAI>(e)));
}

TEST_F(AgentBuilderTest, EveryPartBecomesItsComponent)
{
    AgentBuilder b;
    b.SetPosition({1.0f, 2.0f, 3.0f});
    b.SetPhysics(2.5f, {0.5f, -0.5f});
    b.SetCircleCollider(0.4f, false);
    b.SetHealth(75);
    // Sheet index 7, frames 12 to 15 (start 12, count 4), speed 5, scale 2 and an offset, as read
    // back below.
    b.SetSprite(7, Sheet(), {12, 4}, 5, 2.0f, {0.1f, -0.2f});
    const ecs::entity division = reg.create();
    b.SetTeam(3, division);
    b.SetMovement(2.0f, 1.5f);
    b.SetMeleeWeapon(6, 9, 1.2f, 12.5f);
    b.SetRangedWeapon(8, 40, 25.0f, 1.5f, 18.0f, 12, 2);
    // True asks for the ranged idle base, which needs the bow set above.
    b.SetAI(true);

    const ecs::entity e = b.Build(reg);

    const auto& pos = reg.get<component::position>(e);
    EXPECT_EQ(glm::vec3(pos.x, pos.y, pos.z), glm::vec3(1.0f, 2.0f, 3.0f));
    const auto& body = reg.get<component::physics>(e);
    EXPECT_EQ(body.velocity, glm::vec2(0.5f, -0.5f));
    EXPECT_EQ(body.acceleration, glm::vec2(0.0f));
    EXPECT_EQ(body.force, glm::vec2(0.0f));
    EXPECT_EQ(body.mass, 2.5f);
    EXPECT_EQ(reg.get<component::circle_collider>(e).radius, 0.4f);
    EXPECT_FALSE(reg.all_of<component::circle_collider_static>(e));
    EXPECT_EQ(reg.get<component::Health>(e).GetHP(), 75);
    // A fresh Health is alive, with its death tick set to NOT_DEAD.
    EXPECT_EQ(reg.get<component::Health>(e).GetDeathTick(), component::Health::NOT_DEAD);
    const auto& team = reg.get<component::Team>(e);
    EXPECT_EQ(team.team, 3);
    EXPECT_EQ(team.division, division);
    const auto& movement = reg.get<component::Movement>(e);
    EXPECT_EQ(movement.GetMaxSpeed(), 2.0f);
    EXPECT_EQ(movement.m_slowing_distance, 1.5f);
    // The speed multiplier always starts at 1, whatever max speed is given.
    EXPECT_EQ(movement.m_multiplier, 1.0f);
    const auto& sword = reg.get<component::MeleeWeapon>(e);
    EXPECT_EQ((std::tuple{sword.m_speed, sword.m_cooldown, sword.m_range, sword.m_damage}),
              (std::tuple{6, 9, 1.2f, 12.5f}));
    EXPECT_TRUE(reg.get<component::MeleeAttackBuffer>(e).targets.empty());
    const auto& bow = reg.get<component::RangedWeapon>(e);
    EXPECT_EQ((std::tuple{bow.m_speed, bow.m_cooldown, bow.m_range, bow.m_accuracy, bow.m_projectile_speed, bow.m_ammo,
                          bow.m_projectile}),
              (std::tuple{8, 40, 25.0f, 1.5f, 18.0f, u16{12}, u32{2}}));
    EXPECT_TRUE(reg.get<component::ProjectileBuffer>(e).projectiles.empty());

    const auto& sprite = reg.get<AnimatedSprite>(e);
    EXPECT_EQ(sprite.sheet, 7);
    EXPECT_EQ(sprite.start_frame, 12);
    EXPECT_EQ(sprite.frame_count, 4u);
    EXPECT_EQ(sprite.speed, 5u);
    EXPECT_EQ(sprite.offset, glm::vec2(0.1f, -0.2f));
    // Cells 64 wide and 32 high at scale 2: 4 units wide, 2 high.
    EXPECT_EQ(sprite.width, 4.0f);
    // The height equals the scale and the width is the scale times the cell aspect, so 64/32 × 2 =
    // 4.
    EXPECT_EQ(sprite.height, 2.0f);

    const auto& ai = reg.get<component::AgentAI>(e);
    ASSERT_EQ(ai.m_tasks.size(), 1u);
    EXPECT_NE(dynamic_cast<const AITask::IdleRanged*>(ai.m_tasks.front().get()), nullptr);
    // The stand position is the x and y of the position; z is dropped.
    EXPECT_EQ(ai.GetStandPos(), glm::vec2(1.0f, 2.0f));
}

TEST_F(AgentBuilderTest, AStaticColliderAlsoGetsTheTag)
{
    AgentBuilder b;
    b.SetCircleCollider(2.0f, true);
    const ecs::entity e = b.Build(reg);
    EXPECT_EQ(reg.get<component::circle_collider>(e).radius, 2.0f);
    EXPECT_TRUE(reg.all_of<component::circle_collider_static>(e));
}

TEST_F(AgentBuilderTest, AMeleeAIHoldsAShieldWallOnItsSpawnPoint)
{
    AgentBuilder b;
    b.SetAI(false);
    // Setting the field without SetPosition leaves the position flag off, yet the AI still starts
    // at this point.
    b.m_position = {4.0f, 5.0f, 6.0f}; // no position part: the spawn point still seeds the stand position
    const ecs::entity e = b.Build(reg);
    EXPECT_FALSE(reg.all_of<component::position>(e));
    const auto& ai = reg.get<component::AgentAI>(e);
    ASSERT_EQ(ai.m_tasks.size(), 1u);
    EXPECT_NE(dynamic_cast<const AITask::IdleShieldWall*>(ai.m_tasks.front().get()), nullptr);
    EXPECT_EQ(ai.GetStandPos(), glm::vec2(4.0f, 5.0f));
    // The fresh shield-wall base starts at tick 0, idle and facing DOWN.
    EXPECT_EQ(ai.GetAnimationState(), (AITask::AnimationState{0, Animation::IDLE, Direction::DOWN, 4}));
}

TEST_F(AgentBuilderTest, DefaultsOfAFreshTemplate)
{
    // What an agent document leaves unsaid: the archer AI of a division reads the default bow's range.
    AgentBuilder b;
    // The range of a bow never set is 1, and SetRangedWeapon replaces it.
    EXPECT_EQ(b.GetRangedWeaponRange(), 1.0f);
    b.SetMeleeWeapon(4, 4, 1.0f, 10.0f);
    b.SetRangedWeapon(4, 4, 30.0f, 1.0f, 20.0f, 32, 0);
    EXPECT_EQ(b.GetRangedWeaponRange(), 30.0f);

    AgentBuilder fresh;
    fresh.SetHealth(10);
    fresh.SetMeleeWeapon(4, 4, 1.0f, 10.0f);
    // Flags raised by hand make Build use the default fields: bow (4, 4, 1, 1, 20, 32, 0), mass 1,
    // max speed 1, and a sprite at frame 0 with one frame, speed 1 and height 1.
    fresh.m_has_ranged_weapon = true;
    fresh.m_has_physics = fresh.m_has_movement = fresh.m_has_sprite = true;
    fresh.m_sprite_sheet = Sheet();
    const ecs::entity e = fresh.Build(reg);
    const auto& bow = reg.get<component::RangedWeapon>(e);
    EXPECT_EQ((std::tuple{bow.m_speed, bow.m_cooldown, bow.m_range, bow.m_accuracy, bow.m_projectile_speed, bow.m_ammo,
                          bow.m_projectile}),
              (std::tuple{4, 4, 1.0f, 1.0f, 20.0f, u16{32}, u32{0}}));
    EXPECT_EQ(reg.get<component::physics>(e).mass, 1.0f);
    EXPECT_EQ(reg.get<component::Movement>(e).GetMaxSpeed(), 1.0f);
    const auto& sprite = reg.get<AnimatedSprite>(e);
    EXPECT_EQ((std::tuple{sprite.sheet, sprite.start_frame, sprite.frame_count, sprite.speed, sprite.height}),
              (std::tuple{0, 0, 1u, 1u, 1.0f}));
}

TEST_F(AgentBuilderTest, CopiesShareTheSheetAndBuildingChangesNothing)
{
    AgentBuilder b;
    auto sheet = Sheet();
    b.SetSprite(1, sheet, {0, 4}, 3, 1.0f, {0.0f, 0.0f});
    b.SetPosition({1.0f, 1.0f, 0.0f});
    AgentBuilder copy;
    copy = b;
    EXPECT_EQ(copy.GetSpriteSheet(), sheet);
    EXPECT_EQ(copy.GetSpriteSheetIndex(), 1);
    // Three owners of the sheet: the local pointer, b and copy.
    EXPECT_EQ(sheet.use_count(), 3);

    copy.SetPosition({9.0f, 9.0f, 0.0f});
    const ecs::entity a = b.Build(reg);
    const ecs::entity c = copy.Build(reg);
    EXPECT_EQ(reg.get<component::position>(a).x, 1.0f);
    EXPECT_EQ(reg.get<component::position>(c).x, 9.0f);
    // Build reads the template without changing it, and the copy's new position does not reach b.
    EXPECT_EQ(b.m_position.x, 1.0f);
}

TEST_F(AgentBuilderTest, ASheetWithoutCellsGivesASquareSprite)
{
    AgentBuilder b;
    b.SetSprite(0, std::make_shared<SpriteSheet>("empty.png", 0, 0, 0, 1, 1), {0, 1}, 1, 3.0f, {0.0f, 0.0f});
    const auto& sprite = reg.get<AnimatedSprite>(b.Build(reg));
    // With zero-sized cells the width falls back to the scale, giving a 3 × 3 sprite.
    EXPECT_EQ(sprite.width, 3.0f);
    EXPECT_EQ(sprite.height, 3.0f);
}

using AgentBuilderDeathTest = AgentBuilderTest;

TEST_F(AgentBuilderDeathTest, ARangedAINeedsARangedWeapon)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AgentBuilder b;
    b.SetAI(true);
    // Build stops with a message naming m_has_ranged_weapon when the ranged AI lacks a bow.
    EXPECT_DEATH(b.Build(reg), "m_has_ranged_weapon");
}

} // namespace
