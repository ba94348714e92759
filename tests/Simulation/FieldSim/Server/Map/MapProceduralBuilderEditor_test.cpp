// The map tool's editor, driven headless with a fake mouse and keyboard.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Renderer/SpriteSheet.h"
#include "Simulation/FieldSim/Server/ImGuiDriver.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "support/UnloadedSheet.h"

namespace {

class MapEditorTest : public ::testing::Test {
protected:
    MapEditorTest()
    {
        m_builder.SetSize(3, 5);
        m_builder.SetTilesSheet(UnloadedSheet(4, 2));
        m_builder.SetTileDecorationsSheet(UnloadedSheet(4, 2));
        m_builder.SetObjectDecorationsSheet(UnloadedSheet(4, 2));
        m_builder.SetObstaclesSheet(UnloadedSheet(4, 2));
    }

    // The editor with its section opened.
    bool DrawOpen()
    {
        ImGui::SetNextItemOpen(true);
        return m_builder.DrawEditor();
    }
    std::function<bool()> Open()
    {
        return [this] { return DrawOpen(); };
    }

    // The id of a widget in the editor's window: a plain label, or for the parts of a compound widget
    // the ids it pushes (a stepped integer input keeps its text field and buttons under its label, a
    // two-float drag each component under its label and index).
    ImGuiID IdOf(const char* label, std::optional<int> index = std::nullopt, const char* inner = nullptr)
    {
        ImGuiID id = 0;
        m_gui.Frame([&] {
            if (!inner && !index) {
                id = ImGui::GetID(label);
            } else {
                ImGui::PushID(label);
                if (index) ImGui::PushID(*index);
                id = ImGui::GetID(inner ? inner : "");
                if (index) ImGui::PopID();
                ImGui::PopID();
            }
            return DrawOpen();
        });
        return id;
    }

    // Moves the mouse over the window until the widget is hovered, scanning rows at x, or along the
    // row at y when x is not given.
    std::optional<ImVec2> Find(ImGuiID id, std::optional<float> x, std::optional<float> y = std::nullopt)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MouseDown[0] = false;
        for (float t = 1.0f; t < 500.0f; t += 2.0f) {
            io.MousePos = ImVec2(x ? *x : t, y ? *y : t);
            m_gui.Frame(Open());
            if (ImGui::GetCurrentContext()->HoveredId == id) return io.MousePos;
        }
        return std::nullopt;
    }

    // A click: press in one frame, release in the next; returns what the editor reported in either.
    bool Click(ImVec2 at)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.MouseDown[0] = true;
        bool changed = m_gui.Frame(Open());
        io.MouseDown[0] = false;
        changed |= m_gui.Frame(Open());
        return changed;
    }

    // Clicks into the text field (which selects its text), types, and clicks away again.
    bool Type(ImVec2 field, const char* text)
    {
        Click(field);
        ImGui::GetIO().AddInputCharactersUTF8(text);
        const bool changed = m_gui.Frame(Open());
        Click(ImVec2(395, 495));
        return changed;
    }

    ImGuiDriver m_gui;
    MapProceduralBuilder m_builder;
};

TEST_F(MapEditorTest, CollapsedSectionDrawsNothingAndReportsNothing)
{
    float collapsed_end = 0, open_end = 0;
    EXPECT_FALSE(m_gui.Frame([&] {
        const bool changed = m_builder.DrawEditor();
        collapsed_end = ImGui::GetCursorPosY();
        return changed;
    }));
    m_gui.Frame([&] {
        const bool changed = DrawOpen();
        open_end = ImGui::GetCursorPosY();
        return changed;
    });
    EXPECT_GT(open_end, collapsed_end + 8 * ImGui::GetFrameHeight());
}

TEST_F(MapEditorTest, OpeningWithoutTouchingChangesNothing)
{
    ImGui::GetIO().MousePos = ImVec2(700, 550); // outside the window
    for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(m_gui.Frame(Open())) << frame;
    EXPECT_EQ(m_builder.GetSize().width, 3);
    EXPECT_EQ(m_builder.GetSeed(), 0);
}

TEST_F(MapEditorTest, DraggedCountsStayWithinTheirBounds)
{
    struct Case {
        const char* label;
        float dx;
        std::function<void(MapProceduralBuilder&)> set;
        std::function<i32(const MapProceduralBuilder&)> get;
        i32 expected;
    };
    using B = MapProceduralBuilder;
    const Case cases[] = {
        {"Width", -200, [](B& b) { b.SetSize(3, 5); }, [](const B& b) { return b.GetSize().width; }, 1},
        {"Height", 300, [](B& b) { b.SetSize(3, 4090); }, [](const B& b) { return b.GetSize().height; }, 4096},
        {"Decoration tile cnt", -100, [](B& b) { b.SetDecorationTileCnt(7); },
         [](const B& b) { return b.GetDecorationTileCnt(); }, 0},
        {"Decoration obj cnt", 100, [](B& b) { b.SetDecorationObjectCnt(B::MAX_DECORATION_CNT - 2); },
         [](const B& b) { return b.GetDecorationObjectCnt(); }, B::MAX_DECORATION_CNT},
        {"Obstacle cnt", 100,
         [](B& b) {
             b.SetSize(1024, 1024);
             b.SetObstacleCnt(B::MAX_OBSTACLE_CNT - 1);
         },
         [](const B& b) { return b.GetObstacleCnt(); }, 1048574},
        {"Obstacle cnt", -100, [](B& b) { b.SetObstacleCnt(2); }, [](const B& b) { return b.GetObstacleCnt(); }, 0},
        // The work bounds: one obstacle per tile, and the noise's tiles x octaves.
        {"Obstacle cnt", 100,
         [](B& b) {
             b.SetSize(3, 5);
             b.SetObstacleCnt(10);
         },
         [](const B& b) { return b.GetObstacleCnt(); }, 15},
        {"Width", 300, [](B& b) { b.SetSize(1000, 4096); }, [](const B& b) { return b.GetSize().width; }, 1024},
        {"Height", -200,
         [](B& b) {
             b.SetSize(3, 300);
             b.SetObstacleCnt(900);
         },
         [](const B& b) { return b.GetObstacleCnt(); }, 3 * 100},
    };
    for (const Case& c : cases) {
        c.set(m_builder);
        const std::optional<ImVec2> at = Find(IdOf(c.label), 100.0f);
        ASSERT_TRUE(at) << c.label;
        EXPECT_TRUE(m_gui.Drag(*at, c.dx, Open())) << c.label;
        EXPECT_EQ(c.get(m_builder), c.expected) << c.label;
    }
}

TEST_F(MapEditorTest, TypedOctavesAreKeptAtLeastOne)
{
    const ImGuiID field = IdOf("Perlin octaves (max 12)", std::nullopt, "");
    const std::optional<ImVec2> at = Find(field, 60.0f);
    ASSERT_TRUE(at);
    struct Case {
        const char* typed;
        i32 expected;
    };
    const Case cases[] = {{"0", 1}, {"20", 20}, {"-3", 1}, {"12", 12}, {"1000", MapProceduralBuilder::MAX_PERLIN_OCTAVES}};
    for (const Case& c : cases) {
        EXPECT_TRUE(Type(*at, c.typed)) << c.typed;
        EXPECT_EQ(m_builder.GetOctaves(), c.expected) << c.typed;
    }
    // On a large map the noise's work bounds them first: 4096 x 2048 tiles take at most 2 octaves.
    m_builder.SetSize(4096, 2048);
    EXPECT_TRUE(Type(*at, "3"));
    EXPECT_EQ(m_builder.GetOctaves(), 2);
}

TEST_F(MapEditorTest, SeedStepsAndReportsTheChange)
{
    const std::optional<ImVec2> field = Find(IdOf("Perlin seed", std::nullopt, ""), 60.0f);
    ASSERT_TRUE(field);
    const std::optional<ImVec2> plus = Find(IdOf("Perlin seed", std::nullopt, "+"), std::nullopt, field->y);
    ASSERT_TRUE(plus);
    EXPECT_TRUE(Click(*plus));
    EXPECT_EQ(m_builder.GetSeed(), 1);
    EXPECT_TRUE(Type(*field, "-250"));
    EXPECT_EQ(m_builder.GetSeed(), -250);
    EXPECT_FALSE(m_gui.Frame(Open()));
}

TEST_F(MapEditorTest, OriginAndFrequencyDragsReportChanges)
{
    const std::optional<ImVec2> origin_y = Find(IdOf("Origin", 1), std::nullopt, Find(IdOf("Origin", 0), 40.0f)->y);
    ASSERT_TRUE(origin_y);
    EXPECT_TRUE(m_gui.Drag(*origin_y, 30, Open()));
    EXPECT_EQ(m_builder.GetOrigin().x, 0.0f);
    EXPECT_GT(m_builder.GetOrigin().y, 10.0f);

    const std::optional<ImVec2> frequency = Find(IdOf("Perlin frequency"), 100.0f);
    ASSERT_TRUE(frequency);
    EXPECT_TRUE(m_gui.Drag(*frequency, 50, Open()));
    EXPECT_GT(m_builder.GetFrequency(), 0.07f);
}

TEST_F(MapEditorTest, SheetPreviewsWrapToTheWindow)
{
    struct Case {
        std::shared_ptr<SpriteSheet> sheet;
        bool one_row;
    };
    const Case cases[] = {{UnloadedSheet(4, 1), true}, {UnloadedSheet(10, 6), false}};
    for (const Case& c : cases) {
        float first_top = 0, last_top = 0, last_right = 0, right_limit = 0;
        m_gui.Frame([&] {
            first_top = ImGui::GetCursorScreenPos().y;
            DrawSheetPreview(*c.sheet);
            last_top = ImGui::GetItemRectMin().y;
            last_right = ImGui::GetItemRectMax().x;
            right_limit = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
            return false;
        });
        EXPECT_EQ(last_top == first_top, c.one_row) << c.sheet->GetFrameCount();
        EXPECT_LE(last_right, right_limit + 2.0f) << c.sheet->GetFrameCount(); // images draw a 1-pixel border
    }
}

} // namespace
