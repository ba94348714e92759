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

// A sheet with a texture name but no upload: planning needs only the name and the grid.
struct NamedSheet : SpriteSheet {
    NamedSheet(u32 id) : SpriteSheet("sheet.png", id, 64, 64, 4, 4) {}
    ~NamedSheet() override { m_id = 0; } // nothing was uploaded, so nothing is deleted
};

// Frame ranges that tell animations and facings apart: animation a, direction d starts at 4a + d
// and is 2 frames long... except DIE, which starts at 12 + d and holds 3.
AnimationTable Ranges()
{
    AnimationTable table{};
    for (i32 a = 0; a < ANIMATION_COUNT; ++a)
        for (i32 d = 0; d < DIRECTION_COUNT; ++d)
            table[static_cast<size_t>(a)][static_cast<size_t>(d)] =
                a == static_cast<i32>(Animation::DIE) ? AnimationRange{12 + d, 3} : AnimationRange{4 * a + d, 2};
    return table;
}

class AgentRenderPlan : public ::testing::Test {
protected:
    i32 Sheet(u32 texture)
    {
        return m_sheets.Register("SpriteSheets/" + std::to_string(texture) + ".json",
                                 std::make_shared<NamedSheet>(texture), Ranges());
    }

    ecs::entity Agent(glm::vec2 at, i32 sheet, AITask::AnimationState state = {90, Animation::WALK, Direction::LEFT, 5})
    {
        const ecs::entity e = MakeAgent(m_reg, {.at = at, .sheet = sheet, .z = 0.25f});
        m_reg.emplace<component::AgentAI>(e, at, false).m_animation_state = state;
        return e;
    }

    ecs::entity Decoration(glm::vec2 at, i32 sheet)
    {
        const ecs::entity e = m_reg.create();
        m_reg.emplace<component::position>(e, at.x, at.y, 0.0f);
        m_reg.emplace<AnimatedSprite>(e, sheet, 4u);
        return e;
    }

    void PlanAgents(u64 tick) { systems::AgentRender::PlanAgents(m_reg, m_sheets, m_camera, tick, m_plan); }

    std::vector<u64> BatchSizes() const
    {
        std::vector<u64> sizes;
        for (const auto& b : m_plan.Batches()) sizes.push_back(b.count);
        return sizes;
    }

    ecs::registry m_reg;
    SpriteSheetDB m_sheets{nullptr};
    // Sees x and y from 0 to 100.
    Camera m_camera = [] {
        Camera c({0.0f, 0.0f, 0.0f}, 200.0f, 200.0f);
        c.SetViewSize({100.0f, 100.0f});
        return c;
    }();
    SpritePassPlan m_plan;
};

TEST_F(AgentRenderPlan, NothingIsPlannedOrRefreshedBeforeTheFirstTick)
{
    const ecs::entity e = Agent({50, 50}, Sheet(7));
    Decoration({10, 10}, Sheet(8));
    m_plan.Build(10, [](SpriteDraw& d) { d = {}; return true; }); // a stale plan
    PlanAgents(0);
    EXPECT_TRUE(m_plan.Sprites().empty());
    EXPECT_TRUE(m_plan.Batches().empty());
    EXPECT_EQ(m_reg.get<AnimatedSprite>(e).start_tick, 0u);
    systems::AgentRender::PlanSpritesWithoutAI(m_reg, m_sheets, 0, m_plan);
    EXPECT_TRUE(m_plan.Sprites().empty());
}

TEST_F(AgentRenderPlan, AgentsWithinAUnitOfTheViewAreDrawnAndBroughtUpToDate)
{
    struct Case {
        glm::vec2 at;
        bool drawn;
    };
    const Case cases[] = {
        {{-0.9f, 50}, true},  {{-1.1f, 50}, false}, {{100.9f, 50}, true}, {{101.1f, 50}, false},
        {{50, -0.9f}, true},  {{50, -1.1f}, false}, {{50, 100.9f}, true}, {{50, 101.1f}, false},
    };
    const i32 sheet = Sheet(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        ecs::registry reg;
        const ecs::entity e = MakeAgent(reg, {.at = c.at, .sheet = sheet});
        reg.emplace<component::AgentAI>(e, c.at, false).m_animation_state = {90, Animation::WALK, Direction::UP, 5};
        systems::AgentRender::PlanAgents(reg, m_sheets, m_camera, 100, m_plan);
        EXPECT_EQ(m_plan.Sprites().size(), c.drawn ? 1u : 0u);
        // Out of view, the sprite keeps its old state.
        const auto& sprite = reg.get<AnimatedSprite>(e);
        EXPECT_EQ(sprite.start_tick, c.drawn ? 90u : 0u);
        EXPECT_EQ(sprite.start_frame, c.drawn ? 4 + 3 : 0);
    }
}

TEST_F(AgentRenderPlan, ALivingAgentShowsItsTaskStateAndADeadOneItsDyingFrames)
{
    struct Case {
        const char* name;
        AITask::AnimationState state;
        bool dead;
        i32 frame_at_100;
    };
    const Case cases[] = {
        // WALK RIGHT starts at 4, 2 frames, 5 ticks a frame from tick 90: frame 4 + (10 / 5) % 2.
        {"walking right", {90, Animation::WALK, Direction::RIGHT, 5}, false, 4},
        {"attacking down, 3 ticks a frame", {98, Animation::ATTACK, Direction::DOWN, 3}, false, 10},
        // A weapon faster than 4 ticks gives 0 ticks a frame: shown as 1, never a division by zero.
        {"attack of 0 ticks a frame", {99, Animation::ATTACK, Direction::LEFT, 0}, false, 10},
        // Died facing up at tick 80: DIE UP starts at 15, 3 frames, 3 ticks each, held on its last.
        {"dead", {95, Animation::WALK, Direction::RIGHT, 5}, true, 17},
    };
    const i32 sheet = Sheet(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs::registry reg;
        const ecs::entity e = MakeAgent(reg, {.at = {50, 50}, .sheet = sheet});
        reg.emplace<component::AgentAI>(e, glm::vec2(50, 50), false).m_animation_state = c.state;
        if (c.dead) {
            reg.get<component::Health>(e).TakeDamage(1000, 80);
            auto& sprite = reg.get<AnimatedSprite>(e);
            sprite.SetAnimation(m_sheets.GetAnimationRange(sheet, Animation::DIE, Direction::UP), 80);
            sprite.speed = 3;
            sprite.repeat = false;
        }
        systems::AgentRender::PlanAgents(reg, m_sheets, m_camera, 100, m_plan);
        ASSERT_EQ(m_plan.Sprites().size(), 1u);
        EXPECT_EQ(m_plan.Sprites()[0].frame, c.frame_at_100);
        const auto& sprite = reg.get<AnimatedSprite>(e);
        if (c.dead) {
            EXPECT_EQ(sprite.start_tick, 80u);
            EXPECT_EQ(sprite.start_frame, 15);
            EXPECT_EQ(sprite.frame_count, 3u);
        } else {
            EXPECT_EQ(sprite.start_tick, c.state.start_tick);
            EXPECT_EQ(sprite.speed, static_cast<u32>(c.state.speed));
        }
    }
}

TEST_F(AgentRenderPlan, TheRecordCarriesTheSpriteWithDepthGrowingWithY)
{
    const ecs::entity e = Agent({30, 40}, Sheet(7));
    auto& sprite = m_reg.get<AnimatedSprite>(e);
    sprite.offset = {0.5f, -1.0f};
    sprite.SetSize(2.0f, 0.5f);
    sprite.rotation = 0.3f;
    sprite.color = 0x80402010;
    PlanAgents(100);
    ASSERT_EQ(m_plan.Sprites().size(), 1u);
    const SpriteInstance& s = m_plan.Sprites()[0];
    EXPECT_EQ(s.position, glm::vec3(30.0f, 40.0f, 40.25f));
    EXPECT_EQ(s.offset, glm::vec2(0.5f, -1.0f));
    EXPECT_EQ(s.size, glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(s.rotation, 0.3f);
    EXPECT_EQ(s.color, 0x80402010u);
    EXPECT_EQ(s.texture_slot, 1u);
    ASSERT_EQ(m_plan.Batches().size(), 1u);
    EXPECT_EQ(m_plan.Batches()[0].textures[0].texture, 7u);
    EXPECT_EQ(m_plan.Batches()[0].textures[0].columns, 4);
    EXPECT_EQ(m_plan.Batches()[0].textures[0].width, 64);
}

TEST_F(AgentRenderPlan, TwentySheetsGiveBatchesOfSixteenAndFourInBothPasses)
{
    for (u32 i = 0; i < 20; ++i) {
        Agent({static_cast<float>(i), 10.0f}, Sheet(100 + i));
        // Decorations are not culled: half of them lie far outside the view.
        Decoration({static_cast<float>(i) * 1000.0f, 0.0f}, Sheet(200 + i));
    }
    PlanAgents(5);
    EXPECT_EQ(BatchSizes(), (std::vector<u64>{16, 4}));
    systems::AgentRender::PlanSpritesWithoutAI(m_reg, m_sheets, 5, m_plan);
    EXPECT_EQ(BatchSizes(), (std::vector<u64>{16, 4}));
    for (const SpriteInstance& s : m_plan.Sprites()) EXPECT_EQ(s.position.y, 0.0f); // no agent among them
}

TEST_F(AgentRenderPlan, SpritesWithoutAIAreDrawnAsTheyAre)
{
    const ecs::entity d = Decoration({5000, 5000}, Sheet(8));
    auto& sprite = m_reg.get<AnimatedSprite>(d);
    sprite.start_frame = 6;
    sprite.frame_count = 1;
    systems::AgentRender::PlanSpritesWithoutAI(m_reg, m_sheets, 100, m_plan);
    ASSERT_EQ(m_plan.Sprites().size(), 1u);
    EXPECT_EQ(m_plan.Sprites()[0].frame, 6);
    EXPECT_EQ(m_reg.get<AnimatedSprite>(d).start_frame, 6);
}

TEST_F(AgentRenderPlan, ASheetWithTheInvalidTextureNameEndsThePass)
{
    // Walked from the last agent created to the first.
    Agent({10, 10}, Sheet(7));
    Agent({20, 10}, Sheet(systems::AgentRender::INVALID_TEXTURE));
    Agent({30, 10}, Sheet(9));
    PlanAgents(100);
    ASSERT_EQ(m_plan.Sprites().size(), 1u);
    EXPECT_EQ(m_plan.Sprites()[0].position.x, 30.0f);
}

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

TEST_F(AgentRenderDraw, NothingIsDrawnBeforeTheFirstTick)
{
    Soldier({120, 70}, {0, Animation::IDLE, Direction::DOWN, 4});
    Draw(0);
    for (u32 pixel : ReadAll()) ASSERT_TRUE(rtest::ColorNear(pixel, BLACK));
    ASSERT_NE(m_render.m_batches, nullptr);
    EXPECT_EQ(m_render.m_batches->GetUsed(), 0u);
}

} // namespace
