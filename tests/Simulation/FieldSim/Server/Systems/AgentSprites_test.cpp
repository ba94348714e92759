#include "Simulation/FieldSim/Server/Systems/AgentSprites.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AgentFixtures.h"
#include "Renderer/InstanceBuffers.h"
#include "Renderer/RenderTestSupport.h"
#include "support/GLContext.h"

namespace {

using systest::MakeAgent;

// A sheet with a texture name but no upload: the records need only the name and the grid.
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

// Every sprite a cursor gives, in order, as the fill protocol takes them: its texture, then its record.
template <class Cursor>
std::vector<SpriteDraw> Pull(Cursor&& cursor)
{
    std::vector<SpriteDraw> draws;
    SpriteDraw draw;
    while (cursor.Next(draw.texture)) {
        cursor.Write(draw.instance);
        draws.push_back(draw);
    }
    return draws;
}

class AgentSpritesTest : public ::testing::Test {
protected:
    i32 Sheet(u32 texture)
    {
        return m_sheets.Register("SpriteSheets/" + std::to_string(texture) + ".json",
                                 std::make_shared<NamedSheet>(texture), Ranges());
    }

    ecs::entity Agent(ecs::registry& reg, glm::vec2 at, i32 sheet,
                      AITask::AnimationState state = {90, Animation::WALK, Direction::LEFT, 5})
    {
        const ecs::entity e = MakeAgent(reg, {.at = at, .sheet = sheet, .z = 0.25f});
        reg.emplace<component::AgentAI>(e, at, false).m_animation_state = state;
        return e;
    }

    ecs::entity Decoration(glm::vec2 at, i32 sheet)
    {
        const ecs::entity e = m_reg.create();
        m_reg.emplace<component::position>(e, at.x, at.y, 0.0f);
        m_reg.emplace<AnimatedSprite>(e, sheet, 4u);
        return e;
    }

    std::vector<SpriteDraw> Agents(ecs::registry& reg, u64 tick = 100)
    {
        return Pull(systems::AgentSprites(reg, m_sheets, m_camera, tick));
    }

    ecs::registry m_reg;
    SpriteSheetDB m_sheets{nullptr};
    // Sees x and y from 0 to 100.
    Camera m_camera = [] {
        Camera c({0.0f, 0.0f, 0.0f}, 200.0f, 200.0f);
        c.SetViewSize({100.0f, 100.0f});
        return c;
    }();
};

TEST_F(AgentSpritesTest, AgentsWithinAUnitOfTheViewAreDrawnAndBroughtUpToDate)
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
        const ecs::entity e = Agent(reg, c.at, sheet, {90, Animation::WALK, Direction::UP, 5});
        // Room is asked for every agent, seen or not.
        EXPECT_EQ(systems::AgentSprites(reg, m_sheets, m_camera, 100).Wanted(), 1u);
        EXPECT_EQ(Agents(reg).size(), c.drawn ? 1u : 0u);
        // Out of view, the sprite keeps its old state.
        const auto& sprite = reg.get<AnimatedSprite>(e);
        EXPECT_EQ(sprite.start_tick, c.drawn ? 90u : 0u);
        EXPECT_EQ(sprite.start_frame, c.drawn ? 4 + 3 : 0);
    }
}

TEST_F(AgentSpritesTest, ALivingAgentShowsItsTaskStateAndADeadOneItsDyingFrames)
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
        const ecs::entity e = Agent(reg, {50, 50}, sheet, c.state);
        if (c.dead) {
            reg.get<component::Health>(e).TakeDamage(1000, 80);
            auto& sprite = reg.get<AnimatedSprite>(e);
            sprite.SetAnimation(m_sheets.GetAnimationRange(sheet, Animation::DIE, Direction::UP), 80);
            sprite.speed = 3;
            sprite.repeat = false;
        }
        const std::vector<SpriteDraw> draws = Agents(reg);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].instance.frame, c.frame_at_100);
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

TEST_F(AgentSpritesTest, TheRecordCarriesTheSpriteWithDepthGrowingWithY)
{
    const ecs::entity e = Agent(m_reg, {30, 40}, Sheet(7));
    auto& sprite = m_reg.get<AnimatedSprite>(e);
    sprite.offset = {0.5f, -1.0f};
    sprite.SetSize(2.0f, 0.5f);
    sprite.rotation = 0.3f;
    sprite.color = 0x80402010;
    const std::vector<SpriteDraw> draws = Agents(m_reg);
    ASSERT_EQ(draws.size(), 1u);
    const SpriteInstance& s = draws[0].instance;
    EXPECT_EQ(s.position, glm::vec3(30.0f, 40.0f, 40.25f));
    EXPECT_EQ(s.offset, glm::vec2(0.5f, -1.0f));
    EXPECT_EQ(s.size, glm::vec2(1.0f, 2.0f));
    EXPECT_EQ(s.rotation, 0.3f);
    EXPECT_EQ(s.color, 0x80402010u);
    // The slot is the batch's to give; the record names the sheet's texture and grid.
    EXPECT_EQ(s.texture_slot, 0u);
    EXPECT_EQ(draws[0].texture.texture, 7u);
    EXPECT_EQ(draws[0].texture.columns, 4);
    EXPECT_EQ(draws[0].texture.rows, 4);
    EXPECT_EQ(draws[0].texture.width, 64);
}

TEST_F(AgentSpritesTest, AgentsComeLastCreatedFirstEachWithItsOwnSheet)
{
    const u32 textures[] = {7, 7, 9, 7, 11};
    for (u32 i = 0; i < 5; ++i) Agent(m_reg, {10.0f + static_cast<float>(i), 10}, Sheet(textures[i]));
    const std::vector<SpriteDraw> draws = Agents(m_reg);
    ASSERT_EQ(draws.size(), 5u);
    for (u32 k = 0; k < 5; ++k) {
        EXPECT_EQ(draws[k].instance.position.x, 14.0f - static_cast<float>(k));
        EXPECT_EQ(draws[k].texture.texture, textures[4 - k]);
    }
}

TEST_F(AgentSpritesTest, SpritesWithoutAIAreDrawnAsTheyAre)
{
    Agent(m_reg, {50, 50}, Sheet(7));
    const ecs::entity d = Decoration({5000, 5000}, Sheet(8));
    auto& sprite = m_reg.get<AnimatedSprite>(d);
    sprite.start_frame = 6;
    sprite.frame_count = 1;
    const std::vector<SpriteDraw> draws = Pull(systems::SpritesWithoutAI(m_reg, m_sheets, 100));
    ASSERT_EQ(draws.size(), 1u); // the agent is not among them; the far decoration is not culled
    EXPECT_EQ(draws[0].instance.frame, 6);
    EXPECT_EQ(draws[0].texture.texture, 8u);
    EXPECT_EQ(m_reg.get<AnimatedSprite>(d).start_frame, 6);
}

TEST_F(AgentSpritesTest, ASheetWithTheInvalidTextureNameEndsThePass)
{
    // Walked from the last agent created to the first.
    Agent(m_reg, {10, 10}, Sheet(7));
    Agent(m_reg, {20, 10}, Sheet(systems::INVALID_SHEET_TEXTURE));
    Agent(m_reg, {30, 10}, Sheet(9));
    systems::AgentSprites agents(m_reg, m_sheets, m_camera, 100);
    const std::vector<SpriteDraw> draws = Pull(agents);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].instance.position.x, 30.0f);
    SpriteTexture more;
    EXPECT_FALSE(agents.Next(more)); // and it stays ended

    Decoration({1, 1}, Sheet(8));
    Decoration({2, 2}, Sheet(systems::INVALID_SHEET_TEXTURE));
    Decoration({3, 3}, Sheet(8));
    EXPECT_EQ(Pull(systems::SpritesWithoutAI(m_reg, m_sheets, 100)).size(), 1u);
}

// The whole pass written into mapped buffers by the one fill protocol.
class AgentSpritesFill : public GLContextTest {};

TEST_F(AgentSpritesFill, TwentySheetsGiveBatchesOfSixteenAndFourInBothPasses)
{
    SpriteSheetDB sheets{nullptr};
    ecs::registry reg;
    Camera camera({0.0f, 0.0f, 0.0f}, 200.0f, 200.0f);
    camera.SetViewSize({100.0f, 100.0f});
    for (u32 i = 0; i < 20; ++i) {
        const auto sheet = [&](u32 texture) {
            return sheets.Register("SpriteSheets/" + std::to_string(texture) + ".json",
                                   std::make_shared<NamedSheet>(texture), Ranges());
        };
        const ecs::entity agent = MakeAgent(reg, {.at = {static_cast<float>(i), 10.0f}, .sheet = sheet(100 + i)});
        reg.emplace<component::AgentAI>(agent, glm::vec2(static_cast<float>(i), 10.0f), false);
        // Decorations are not culled: half of them lie far outside the view.
        const ecs::entity d = reg.create();
        reg.emplace<component::position>(d, static_cast<float>(i) * 1000.0f, 0.0f, 0.0f);
        reg.emplace<AnimatedSprite>(d, sheet(200 + i), 4u);
    }
    auto list = SpriteBatchList::Create();
    const auto sizes = [&] {
        std::vector<u32> counts;
        for (u64 b = 0; b < list->GetUsed(); ++b) counts.push_back(list->GetBatches()[b].GetCount());
        return counts;
    };
    EXPECT_EQ(systems::AgentSprites(reg, sheets, camera, 5).Fill(*list), 20u);
    EXPECT_EQ(sizes(), (std::vector<u32>{16, 4}));
    const auto first = rtest::ReadBuffer<SpriteInstance>(list->GetBatches()[0].GetInstanceBufferID(), 16);
    EXPECT_EQ(first[0].position.x, 19.0f); // the last agent created comes first
    EXPECT_EQ(first[0].texture_slot, 1u);

    EXPECT_EQ(systems::SpritesWithoutAI(reg, sheets, 5).Fill(*list), 20u);
    EXPECT_EQ(sizes(), (std::vector<u32>{16, 4}));
    const auto second = rtest::ReadBuffer<SpriteInstance>(list->GetBatches()[1].GetInstanceBufferID(), 4);
    for (const SpriteInstance& s : second) EXPECT_EQ(s.position.y, 0.0f); // no agent among them
}

} // namespace
