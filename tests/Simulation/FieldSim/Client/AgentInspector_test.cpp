#include "Simulation/FieldSim/Client/AgentInspector.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <vector>

#include "HeadlessGui.h"
#include "Renderer/AnimatedSprite.h"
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
            ImGui::SetNextWindowSize(ImVec2(400, 980));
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

    // The GUI id of a field inside one of the editors' tree nodes; `component` picks one value of a
    // field that shows several side by side.
    static ImGuiID FieldId(const char* tree, const char* field, int component) {
        const ImGuiWindow* window = ImGui::FindWindowByName("Debug Menu");
        ImGuiID id = ImHashStr(field, 0, ImHashStr(tree, 0, window->ID));
        if (component >= 0) id = ImHashData(&component, sizeof(component), id);
        return id;
    }

    // Where that field is, found by moving the pointer over the window until the GUI reports it hovered.
    std::optional<ImVec2> Find(const std::vector<ecs::entity>& selected, ImGuiID id) {
        for (float y = 4; y < 980; y += 4)
            for (float x = 20; x < 300; x += 20) {
                Mouse(ImVec2(x, y));
                Draw(selected);
                if (ImGui::GetCurrentContext()->HoveredId == id) return ImVec2(x, y);
            }
        return std::nullopt;
    }

    // Ctrl+click turns the drag field into a text field; the text is typed in one frame, then Enter.
    void Type(const std::vector<ecs::entity>& selected, ImVec2 at, const char* text) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = true;
        Mouse(at, true);
        Draw(selected);
        Mouse(at);
        Draw(selected);
        io.KeyCtrl = false;
        io.AddInputCharactersUTF8(text);
        Draw(selected);
        io.KeyMap[ImGuiKey_Enter] = ENTER;
        io.KeysDown[ENTER] = true;
        Draw(selected);
        io.KeysDown[ENTER] = false;
        Draw(selected);
    }

    static constexpr int ENTER = 13;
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

// Ctrl+click makes any drag field a text field whose number the GUI stores without its range: typed
// mass 0 turned an agent's position NaN within two ticks, "1e39" (infinity) spread NaN to every agent
// it touched. What the inspector writes back stays finite and inside each field's range.
TEST_F(AgentInspectorTest, TypedNumbersStayFiniteAndInTheirRange) {
    component::physics body;
    body.velocity = {0.5f, 0.25f};
    body.mass = 2.0f;
    reg.emplace<component::physics>(first, body);
    reg.emplace<component::Health>(first, component::Health{10});
    reg.emplace<component::Movement>(first, component::Movement{1.5f, 1.0f, 1.0f});
    reg.emplace<AnimatedSprite>(first, 0, 4u);
    const std::vector<ecs::entity> selected{first};
    Draw(selected);

    auto mass = [&] { return reg.get<component::physics>(first).mass; };
    struct Case {
        const char* tree;
        const char* field;
        int component;  // -1: a field of one value
        const char* typed;
        std::function<float()> read;
        float expected;
    };
    const Case cases[] = {
        {"struct physics", "mass", -1, "3.5", mass, 3.5f},  // a number in range is taken as typed
        {"struct physics", "mass", -1, "1e39", mass, 3.5f},  // infinity: the value stays
        {"struct physics", "mass", -1, "0", mass, 1.0f},
        {"struct physics", "mass", -1, "5e6", mass, 1000000.0f},
        {"struct physics", "velocity", 1, "-2", [&] { return reg.get<component::physics>(first).velocity.y; }, -2.0f},
        {"struct physics", "force", 0, "1e39", [&] { return reg.get<component::physics>(first).force.x; }, 0.0f},
        {"struct physics", "force", 1, "-1e39", [&] { return reg.get<component::physics>(first).force.y; }, 0.0f},
        {"struct position", "position", 2, "1e39", [&] { return reg.get<component::position>(first).z; }, 3.0f},
        {"Circle collider", "radius", -1, "-3", [&] { return reg.get<component::circle_collider>(first).radius; }, 0.0f},
        {"Movement", "m_max_speed", -1, "1e39", [&] { return reg.get<component::Movement>(first).m_max_speed; }, 1.5f},
        {"Movement", "m_multiplier", -1, "40", [&] { return reg.get<component::Movement>(first).m_multiplier; }, 10.0f},
        {"struct AnimatedSprite", "width", -1, "-1e39", [&] { return reg.get<AnimatedSprite>(first).width; }, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " / " + c.field + " [" + std::to_string(c.component) + "] <- " + c.typed);
        const std::optional<ImVec2> at = Find(selected, FieldId(c.tree, c.field, c.component));
        ASSERT_TRUE(at.has_value()) << "field not found";
        Type(selected, *at, c.typed);
        EXPECT_EQ(c.read(), c.expected);
    }
}

}  // namespace
