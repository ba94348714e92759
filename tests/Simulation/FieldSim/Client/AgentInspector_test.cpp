#include "Simulation/FieldSim/Client/AgentInspector.h"

#include <gtest/gtest.h>

#include <vector>

#include "HeadlessGui.h"
#include "Simulation/FieldSim/Server/Components.h"

namespace {

class AgentInspectorTest : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        first = reg.create();
        second = reg.create();
        reg.emplace<component::position>(first, component::position{1, 2, 3});
        reg.emplace<component::circle_collider>(first, component::circle_collider{0.5f});
        reg.emplace<component::position>(second, component::position{7, 7, 7});
        reg.emplace<component::circle_collider>(second, component::circle_collider{0.25f});
    }

    void Draw(const std::vector<ecs::entity>& selected, bool open = true) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 600));
            ImGui::Begin("Debug Menu");
            ImGui::SetNextItemOpen(open);
            DrawAgentInspector(selected, reg);
            ImGui::End();
        });
    }

    // Drags horizontally by 60 pixels starting at height y, 100 pixels into the window.
    void DragAt(const std::vector<ecs::entity>& selected, float y) {
        Mouse(ImVec2(100, y));
        Draw(selected);
        Mouse(ImVec2(100, y), true);
        Draw(selected);
        Mouse(ImVec2(160, y), true);
        Draw(selected);
        Mouse(ImVec2(160, y));
        Draw(selected);
    }

    ecs::registry reg;
    ecs::entity first{}, second{};
};

TEST_F(AgentInspectorTest, EditsReachTheFirstSelectedAgentOnly) {
    const std::vector<ecs::entity> selected{first, second};
    Draw(selected);
    // Walk down the window until a drag changes the collider radius: the editors' layout is theirs.
    bool radius_changed = false, position_changed = false;
    for (float y = 20; y < 300 && !radius_changed; y += 3) {
        DragAt(selected, y);
        radius_changed = reg.get<component::circle_collider>(first).radius != 0.5f;
        position_changed = position_changed || reg.get<component::position>(first).x != 1.0f;
    }
    EXPECT_TRUE(position_changed) << "the position editor wrote back";
    EXPECT_TRUE(radius_changed) << "the collider editor wrote back";
    EXPECT_FLOAT_EQ(reg.get<component::circle_collider>(second).radius, 0.25f);
    EXPECT_FLOAT_EQ(reg.get<component::position>(second).x, 7.0f);
    // Nothing the agent lacks was added.
    EXPECT_EQ(reg.try_get<component::Health>(first), nullptr);
    EXPECT_EQ(reg.try_get<component::physics>(first), nullptr);
}

TEST_F(AgentInspectorTest, NoSelectionOrAClosedHeaderShowsNothing) {
    struct Case {
        const char* name;
        std::vector<ecs::entity> selected;
        bool open;
    };
    const Case cases[] = {{"no agent selected", {}, true}, {"header closed", {first}, false}};
    for (const Case& c : cases) {
        Draw(c.selected, c.open);
        const ImDrawList* list = DrawListOf("Debug Menu");
        ASSERT_NE(list, nullptr) << c.name;
        const int vertices = list->VtxBuffer.Size;
        Draw({first}, true);
        EXPECT_GT(DrawListOf("Debug Menu")->VtxBuffer.Size, vertices) << c.name << ": the editors draw more than the header";
    }
}

}  // namespace
