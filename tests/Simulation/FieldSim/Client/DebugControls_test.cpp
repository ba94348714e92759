/*
 * Tests the debug menu's flag checkboxes and run controls by clicking them in a headless GUI
 * window without a title bar and reading the FlagChanges the drawing call returns. One helper
 * finds a widget's place from the style's padding, frame height and spacing. Another drives the
 * hover, press and release frames of one click. Each control reports bits to set or clear, and the
 * flags it was given stay as they were.
 */
#include "Simulation/FieldSim/Client/DebugControls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HeadlessGui.h"

namespace {

class DebugControlsTest : public HeadlessGui {
protected:
    // The body's return value in the frame a left click on `at` completes.
    static FlagChanges ClickAt(ImVec2 at, const std::function<FlagChanges()>& body) {
        FlagChanges result;
        auto frame = [&] {
            Frame([&] {
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(400, 600));
                ImGui::Begin("Debug Menu", nullptr, ImGuiWindowFlags_NoTitleBar);
                result = body();
                ImGui::End();
            });
        };
        // The pointer starts and ends outside the 400 x 600 window, so no hover or active state
        // carries over between clicks; the release frame's result is the one kept.
        Mouse(ImVec2(1000, 900));
        frame();
        Mouse(at);
        frame();
        Mouse(at, true);
        frame();
        Mouse(at);
        frame();
        const FlagChanges clicked = result;
        Mouse(ImVec2(1000, 900));
        frame();
        return clicked;
    }

    // A point on row `row` of the window (rows of framed widgets), `x` pixels into the content.
    static ImVec2 Row(int row, float x) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float h = ImGui::GetFrameHeight();
        // Without a title bar, content starts at the window padding; each row adds one frame
        // height plus item spacing, and h / 2 aims at the row's middle, e.g. row 3 is at padding.y
        // + 3 * (h + spacing.y) + h / 2.
        return ImVec2(style.WindowPadding.x + x, style.WindowPadding.y + static_cast<float>(row) * (h + style.ItemSpacing.y) + h / 2);
    }
};

TEST_F(DebugControlsTest, DrawOptionCheckboxesSwitchTheirOwnBit) {
    const u64 flags = 0x4 | 0x800 | 0x1000;  // sprites, projectiles, map: the world's initial layers
    // Half a frame height into the row falls on the checkbox square itself.
    const float box = ImGui::GetFrameHeight() / 2;
    struct Case {
        int row;
        FlagChanges expected;
    };
    // A click on a bit that is set reports it cleared, and a click on an unset bit reports it set.
    const Case cases[] = {
        {0, {0, 0x4}},      // "Draw sprites" on → off
        {1, {0x10, 0}},     // "Draw forces" off → on
        {3, {0, 0x1000}},   // "Draw map"
        {8, {0x400, 0}},    // "Draw Army & ArmyAI"
        {10, {0x2000, 0}},  // "Draw division sounds"
    };
    for (const Case& c : cases) {
        const FlagChanges changes = ClickAt(Row(c.row, box), [&] { return DrawFlagCheckboxes(flags, DRAW_OPTION_CHECKBOXES); });
        EXPECT_EQ(changes.set, c.expected.set) << DRAW_OPTION_CHECKBOXES[static_cast<std::size_t>(c.row)].label;
        EXPECT_EQ(changes.cleared, c.expected.cleared) << DRAW_OPTION_CHECKBOXES[static_cast<std::size_t>(c.row)].label;
    }
    // ApplyTo sets 0x10 and clears 0x4 in 0x1804, giving 0x1810.
    EXPECT_EQ(FlagChanges({0x10, 0x4}).ApplyTo(flags), 0x10u | 0x800u | 0x1000u);
}

TEST_F(DebugControlsTest, DrawOptionTableCoversEveryLayerOnce) {
    u64 all = 0;
    for (const FlagCheckbox& box : DRAW_OPTION_CHECKBOXES) {
        // A bit already in the union means two checkboxes share it.
        EXPECT_EQ(all & box.bit, 0u) << box.label;
        all |= box.bit;
    }
    // The union is exactly these eleven bits; 0x1, 0x2 and 0x200 belong to no checkbox.
    EXPECT_EQ(all, 0x4u | 0x8u | 0x10u | 0x20u | 0x40u | 0x80u | 0x100u | 0x400u | 0x800u | 0x1000u | 0x2000u);
}

TEST_F(DebugControlsTest, PauseTickAndFastForward) {
    bool fast = false;
    // Half the label width plus one frame padding is the centre of the "Pause" button.
    const float pause_x = ImGui::CalcTextSize("Pause").x / 2 + ImGui::GetStyle().FramePadding.x;
    FlagChanges c = ClickAt(Row(0, pause_x), [&] { return DrawRunControls(0, fast); });
    EXPECT_EQ(c.set, SIM_PAUSED);
    EXPECT_EQ(c.cleared, 0u);

    const ImGuiStyle& style = ImGui::GetStyle();
    const float unpause_w = ImGui::CalcTextSize("Unpause").x + 2 * style.FramePadding.x;
    c = ClickAt(Row(0, unpause_w / 2), [&] { return DrawRunControls(SIM_PAUSED, fast); });
    EXPECT_EQ(c.cleared, SIM_PAUSED);
    EXPECT_EQ(c.set, 0u);

    // "Tick" sits right of "Unpause" and asks for exactly one tick.
    c = ClickAt(Row(0, unpause_w + style.ItemSpacing.x + 8), [&] { return DrawRunControls(SIM_PAUSED, fast); });
    EXPECT_EQ(c.set, SIM_STEP_ONCE);
    EXPECT_EQ(c.cleared, 0u);

    const float box = ImGui::GetFrameHeight() / 2;
    // The checkbox writes the bool it is given, so `fast` changes along with the reported bit; the
    // second click passes the flag already set and expects it cleared.
    c = ClickAt(Row(1, box), [&] { return DrawRunControls(0, fast); });
    EXPECT_TRUE(fast);
    EXPECT_EQ(c.set, SIM_FAST_FORWARD);
    c = ClickAt(Row(1, box), [&] { return DrawRunControls(SIM_FAST_FORWARD, fast); });
    EXPECT_FALSE(fast);
    EXPECT_EQ(c.cleared, SIM_FAST_FORWARD);
}

}  // namespace
