#include "Simulation/FieldSim/Server/Systems/AgentRender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AgentFixtures.h"
#include "Engine/Camera.h"
#include "Module/Module.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteRenderer.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "Simulation/FieldSim/Server/Entities/Agent/AI/AgentAI.h"
#include "support/GLContext.h"

namespace {

using systest::MakeAgent;

// Agents drawn through a camera looking at (100, 50) with 128 world units across the 256-pixel
// window: two pixels a unit.
class AgentRenderDraw : public GLContextTest {
protected:
    static constexpr u32 RED = 0xFF0000FF;
    static constexpr u32 GREEN = 0xFF00FF00;
    static constexpr u32 BLUE = 0xFFFF0000;
    static constexpr u32 YELLOW = 0xFF00FFFF;
    static constexpr u32 WHITE = 0xFFFFFFFF;
    static constexpr u32 BLACK = 0xFF000000;

    void SetUp() override
    {
        GLContextTest::SetUp();
        if (IsSkipped()) return;
        // Four 8 × 8 cells: frame 0 red, 1 green, 2 yellow, 3 white. Idle is red, walking right
        // green, dying yellow then white.
        std::vector<u32> pixels(16 * 16);
        const u32 colours[4] = {RED, GREEN, YELLOW, WHITE};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) pixels[static_cast<size_t>(y * 16 + x)] = colours[(y / 8) * 2 + x / 8];
        AnimationTable table{};
        for (auto& d : table[static_cast<size_t>(Animation::IDLE)]) d = {0, 1};
        for (auto& d : table[static_cast<size_t>(Animation::WALK)]) d = {1, 1};
        for (auto& d : table[static_cast<size_t>(Animation::DIE)]) d = {2, 2};
        m_soldier = m_module.SpriteSheets().Register("SpriteSheets/soldier.json", rtest::MakeSheet(16, 16, 2, 2, pixels),
                                                     table);
        m_banner = m_module.SpriteSheets().Register("SpriteSheets/banner.json", rtest::MakeSolidSheet(BLUE));
        m_camera.SetViewSize({128.0f, 128.0f});
    }

    ecs::entity Soldier(glm::vec2 at, AITask::AnimationState state)
    {
        const ecs::entity e = MakeAgent(m_reg, {.at = at, .sheet = m_soldier});
        m_reg.get<AnimatedSprite>(e).SetSize(8.0f, 1.0f);
        m_reg.emplace<component::AgentAI>(e, at, false).m_animation_state = state;
        return e;
    }

    void Draw(u64 tick) { m_render.Draw(m_world.Context(tick), m_renderer, m_camera); }

    // World (x, y) is window pixel ((x - 100) * 2, (y - 50) * 2).
    u32 At(float x, float y) const
    {
        return ReadPixel(static_cast<int>((x - 100.0f) * 2.0f), static_cast<int>((y - 50.0f) * 2.0f));
    }

    SimTestWorld m_world;
    ecs::registry& m_reg = m_world.reg;
    Module& m_module = m_world.module;
    i32 m_soldier = 0;
    i32 m_banner = 0;
    Camera m_camera{{100.0f, 50.0f, 0.0f}, 256.0f, 256.0f};
    SpriteRenderer m_renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
    systems::AgentRender m_render;
};

TEST_F(AgentRenderDraw, AgentsAndOtherSpritesAppearWithTheirFrames)
{
    const AITask::AnimationState idle{0, Animation::IDLE, Direction::DOWN, 4};
    const AITask::AnimationState walking{95, Animation::WALK, Direction::RIGHT, 4};
    Soldier({120, 70}, walking);
    Soldier({150, 70}, idle);
    // Died at tick 80 and still reporting its last walk: shows its last dying frame.
    const ecs::entity dead = Soldier({180, 70}, walking);
    m_reg.get<component::Health>(dead).TakeDamage(1000, 80);
    auto& dying = m_reg.get<AnimatedSprite>(dead);
    dying.SetAnimation(m_module.GetSpriteSheets().GetAnimationRange(m_soldier, Animation::DIE, Direction::UP), 80);
    dying.speed = 3;
    dying.repeat = false;
    const ecs::entity away = Soldier({300, 70}, walking);
    // Equal z: the one lower on the screen (greater y) covers the other, although drawn first.
    Soldier({122, 102}, walking);
    Soldier({120, 100}, idle);
    const ecs::entity banner = m_reg.create();
    m_reg.emplace<component::position>(banner, 160.0f, 100.0f, 0.0f);
    m_reg.emplace<AnimatedSprite>(banner, m_banner, 4u).SetSize(8.0f, 1.0f);

    Draw(100);
    EXPECT_TRUE(rtest::ColorNear(At(120, 70), GREEN));
    EXPECT_TRUE(rtest::ColorNear(At(150, 70), RED));
    EXPECT_TRUE(rtest::ColorNear(At(180, 70), WHITE));
    EXPECT_TRUE(rtest::ColorNear(At(121, 101), GREEN));
    EXPECT_TRUE(rtest::ColorNear(At(117, 97), RED));
    EXPECT_TRUE(rtest::ColorNear(At(160, 100), BLUE));
    // Between the sprites, and past a sprite's edge (4 units from its centre), nothing.
    EXPECT_TRUE(rtest::ColorNear(At(135, 70), BLACK));
    EXPECT_TRUE(rtest::ColorNear(At(120, 75), BLACK));
    EXPECT_EQ(m_reg.get<AnimatedSprite>(away).start_tick, 0u); // out of view: untouched
    ASSERT_NE(m_render.m_batches, nullptr);
    EXPECT_EQ(m_render.m_batches->GetUsed(), 1u); // the second pass's one batch
}

TEST_F(AgentRenderDraw, NothingIsDrawnOrRefreshedBeforeTheFirstTick)
{
    const ecs::entity soldier = Soldier({120, 70}, {90, Animation::WALK, Direction::DOWN, 4});
    Draw(0);
    for (u32 pixel : ReadAll()) ASSERT_TRUE(rtest::ColorNear(pixel, BLACK));
    ASSERT_NE(m_render.m_batches, nullptr);
    EXPECT_EQ(m_render.m_batches->GetUsed(), 0u);
    EXPECT_EQ(m_reg.get<AnimatedSprite>(soldier).start_tick, 0u);
}

} // namespace
