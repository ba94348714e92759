/*
 * Tests for AnimatedSprite: which sheet frame it shows at a given tick, its constructor defaults
 * and size setter, that Draw queues exactly that frame with a SpriteBatchRenderer, and that its
 * ImGui inspector rewrites the colour's top byte. The frame table is a parameterised suite in
 * which each row sets a range, speed and repeat flag on a fresh sprite started at tick 100 and
 * checks GetFrame at one tick.
 */
#include "Renderer/AnimatedSprite.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include "Renderer/SpriteBatchRenderer.h"
#include "Renderer/SpriteSheet.h"

namespace {

// One frame case: a frame range given as first frame and count, ticks per frame, the repeat flag,
// the tick asked about and the frame index expected.
struct FrameCase {
    const char* name;
    i32 start;
    u32 count;
    u32 speed;
    bool repeat;
    u64 tick;
    i32 expected;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FrameAtTick : public ::testing::TestWithParam<FrameCase> {};

// Ranges start at tick 100.
TEST_P(FrameAtTick, PicksTheFrame) {
    const FrameCase& c = GetParam();
    AnimatedSprite sprite(0, c.speed);
    // With speed 5 and start 8, tick 119 is 19 elapsed ticks and 19 / 5 = 3 frames in, so frame
    // 11; tick 120 is 4 frames in, which wraps to 8 when repeating and stays at 11 otherwise.
    sprite.SetAnimation({c.start, static_cast<i32>(c.count)}, 100);
    sprite.repeat = c.repeat;
    EXPECT_EQ(sprite.GetFrame(c.tick), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameAtTick,
    ::testing::Values(FrameCase{"FirstTick", 8, 4, 5, true, 100, 8},
                      FrameCase{"LastFrameOfTheFirstRound", 8, 4, 5, true, 119, 11},
                      FrameCase{"RepeatWrapsAround", 8, 4, 5, true, 120, 8},
                      FrameCase{"NoRepeatHoldsTheLastFrame", 8, 4, 5, false, 120, 11},
                      FrameCase{"NoRepeatBeforeTheEnd", 8, 4, 5, false, 112, 10},
                      // An earlier tick wraps to a huge count: inside the range when repeating, the last frame otherwise.
                      FrameCase{"EarlierTickRepeating", 8, 4, 5, true, 99, 11},
                      FrameCase{"EarlierTickNotRepeating", 8, 4, 5, false, 99, 11},
                      FrameCase{"SpeedZeroCountsAsOne", 8, 4, 0, true, 102, 10},
                      FrameCase{"EmptyRangeShowsItsStart", 8, 0, 5, true, 137, 8},
                      FrameCase{"EmptyRangeNotRepeating", 8, 0, 5, false, 137, 8},
                      FrameCase{"SingleFrame", 3, 1, 1, false, 500, 3},
                      // A range reaching past the largest i32 holds there (the sum used to overflow).
                      FrameCase{"RangeAtTheTopOfI32", 2147483000, 1000, 1, true, 100 + 999, 2147483647},
                      FrameCase{"RangeAtTheTopNotRepeating", 2147483646, 4, 1, false, 5000, 2147483647},
                      FrameCase{"RangeJustBelowTheTop", 2147483640, 4, 1, true, 103, 2147483643}),
    [](const auto& info) { return info.param.name; });

TEST(AnimatedSprite, StartsAsOneWhiteFrameOfUnitSize) {
    AnimatedSprite sprite(7, 3);
    EXPECT_EQ(sprite.sheet, 7);
    EXPECT_EQ(sprite.speed, 3u);
    EXPECT_EQ(sprite.start_frame, 0);
    EXPECT_EQ(sprite.frame_count, 1u);
    EXPECT_EQ(sprite.start_tick, 0u);
    EXPECT_EQ(sprite.color, 0xFFFFFFFFu);
    EXPECT_TRUE(sprite.repeat);
    // Width follows from height times the second argument: 2.0 × 0.75 gives 1.5.
    sprite.SetSize(2.0f, 0.75f);
    EXPECT_FLOAT_EQ(sprite.height, 2.0f);
    EXPECT_FLOAT_EQ(sprite.width, 1.5f);
}

TEST(AnimatedSprite, DrawQueuesTheCurrentFrameAtTheOffsetPosition) {
    const SpriteSheet sheet("sheet.png", 0, 64, 32, 4, 2);
    SpriteBatchRenderer renderer("shaders/SpriteVertex.glsl", "shaders/SpriteFragment.glsl", 0);
    AnimatedSprite sprite(0, 2);
    sprite.SetAnimation({4, 3}, 10);
    // Started at tick 10 with speed 2, tick 14 is two frames into the range beginning at 4, so
    // frame 6 is queued.
    sprite.Draw({1, 2, 3}, renderer, &sheet, 14);
    ASSERT_EQ(renderer.GetQueuedCount(), 1u);
    EXPECT_EQ(renderer.GetQueuedFrames(), std::vector<i32>{6});
}

TEST(AnimatedSprite, InspectorForcesOpaqueAlpha) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(800, 600);
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // ImGui needs a built font atlas and a display size before NewFrame; a null ini file name
    // keeps it from writing settings to disk.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    AnimatedSprite sprite(0, 3);
    sprite.color = 0x20804020;
    ImGui::NewFrame();
    ImGui::Begin("inspector");
    const bool changed = sprite.DrawImGui();
    ImGui::End();
    ImGui::Render();
    ImGui::DestroyContext();

    EXPECT_FALSE(changed);
    // No input reached the widgets, so nothing reports as changed, yet the alpha byte comes back
    // as 0xFF with the other channels and the speed untouched.
    EXPECT_EQ(sprite.color, 0xFF804020u);
    EXPECT_EQ(sprite.speed, 3u);
}

}  // namespace
