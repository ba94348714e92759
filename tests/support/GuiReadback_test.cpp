// The tests that play as a person does find widgets by the text they show and check what windows say:
// the readback must find a label whole, where it is drawn, and nowhere else.
#include "support/GuiReadback.h"

#include <gtest/gtest.h>

#include <string>

#include "support/HeadlessGuiContext.h"

namespace {

class GuiReadbackTest : public ::testing::Test {
protected:
    void SetUp() override { CreateHeadlessGuiContext(ImVec2(800, 600)); }
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame of a window like the debug menu's controls, plus a tooltip when asked.
    static void Frame(const char* tooltip = nullptr) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("Panel");
        ImGui::Text("Tick: %d", 12);
        ImGui::Button("Unpause");
        ImGui::SameLine();
        ImGui::Button("Tick");
        bool fast = false;
        ImGui::Checkbox("Fast forward >>>", &fast);
        ImGui::End();
        if (tooltip != nullptr) ImGui::SetTooltip("%s", tooltip);
        ImGui::Render();
    }
};

TEST_F(GuiReadbackTest, ALabelIsFoundWholeWhereItIsDrawn) {
    Frame();
    const std::string text = WindowText("Panel");
    EXPECT_NE(text.find("Tick: 12"), std::string::npos) << text;
    EXPECT_NE(text.find("Unpause  Tick"), std::string::npos) << "widgets side by side read as words apart: " << text;

    struct Case {
        const char* label;
        size_t found;
    };
    const Case cases[] = {{"Tick", 1}, {"Unpause", 1}, {"Fast forward >>>", 1}, {"pause", 0}, {"Tick:", 1}, {"Missing", 0}};
    for (const Case& c : cases) EXPECT_EQ(FindLabel("Panel", c.label).size(), c.found) << c.label;

    // "Tick" is the button right of "Unpause", on its line, not the text above.
    const GuiTextRect tick = FindLabel("Panel", "Tick").at(0);
    const GuiTextRect unpause = FindLabel("Panel", "Unpause").at(0);
    const GuiTextRect text_tick = FindLabel("Panel", "Tick:").at(0);
    EXPECT_GT(tick.min.x, unpause.max.x);
    EXPECT_NEAR(tick.Center().y, unpause.Center().y, 3.0f) << "on the same line (descenders aside)";
    EXPECT_GT(tick.Center().y, text_tick.max.y);
    EXPECT_TRUE(FindLabel("Nowhere", "Tick").empty());
}

TEST_F(GuiReadbackTest, WindowsCoverTheirRectangleAndTooltipsAreRead) {
    Frame();
    EXPECT_TRUE(UnderGuiWindow({50.0f, 50.0f}));
    EXPECT_FALSE(UnderGuiWindow({600.0f, 500.0f}));
    EXPECT_EQ(TooltipText(), "");
    // A tooltip has its size, and so its whole text, from its second frame on.
    Frame("Attack!");
    Frame("Attack!");
    EXPECT_EQ(TooltipText(), "Attack!");
    EXPECT_FALSE(UnderGuiWindow({600.0f, 500.0f})) << "a tooltip follows the pointer and covers nothing";
}

}  // namespace
