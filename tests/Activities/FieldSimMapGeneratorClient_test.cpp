#include "Activities/FieldSimMapGeneratorClient.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Client/HeadlessGui.h"
#include "support/GuiReadback.h"
#include "support/HaveDisplay.h"
#include "support/UnloadedSheet.h"

namespace {

// The tool on a small template without sheets, its "Menu" window driven by a GUI context of its own.
class MapToolTest : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        MapProceduralBuilder forest;
        forest.SetSize(24, 16);
        forest.SetPerlin(7, 3, 0.05f);
        m_module.ProceduralMaps()["Maps/Procedural/Forest.json"] = forest;
    }

    // One GUI frame of the tool's window, with the editor's header opened first when asked.
    void MenuFrame(FieldSimMapGeneratorClient& tool, bool open_editor = true) {
        Frame([&] {
            if (open_editor) {
                ImGui::Begin("Menu");
                ImGui::GetStateStorage()->SetInt(ImGui::GetID("Map Procedural Builder"), 1);
                ImGui::End();
            }
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetWindowSize("Menu", ImVec2(600, 700));
            tool.DrawMenu();
        });
    }

    // Where the GUI reports the item under the mouse, scanning the window's rows at x.
    std::optional<ImVec2> FindItem(FieldSimMapGeneratorClient& tool, ImGuiID id, float x) {
        for (float y = 12.0f; y < 700.0f; y += 4.0f) {
            Mouse(ImVec2(x, y));
            MenuFrame(tool);
            if (GImGui->HoveredId == id) return ImVec2(x, y);
        }
        return std::nullopt;
    }

    void Click(FieldSimMapGeneratorClient& tool, ImVec2 at) {
        Mouse(at, true);
        MenuFrame(tool);
        Mouse(at, false);
        MenuFrame(tool);
    }

    Module m_module;
};

TEST_F(MapToolTest, OpensWithOneBuildOfItsOwnCopy) {
    FieldSimMapGeneratorClient tool(nullptr, m_module, glm::vec2(1280, 720));
    EXPECT_EQ(tool.GetBuildCount(), 1u);
    EXPECT_EQ(tool.GetMap().GetSize().width, 24);
    EXPECT_EQ(tool.GetMap().GetSize().height, 16);
    EXPECT_EQ(tool.GetCamera().GetViewport(), glm::vec2(1280, 720));
    EXPECT_EQ(tool.m_flags & ACTIVITY_FINISHED, 0u);
}

TEST_F(MapToolTest, RebuildsOnlyInTheFrameASettingChanges) {
    FieldSimMapGeneratorClient tool(nullptr, m_module, glm::vec2(1280, 720));
    // Frames with the editor open and nothing touched: the map stays.
    for (int i = 0; i < 5; ++i) MenuFrame(tool);
    EXPECT_EQ(tool.GetBuildCount(), 1u);

    const ImGuiWindow* window = ImGui::FindWindowByName("Menu");
    ASSERT_NE(window, nullptr);
    const ImGuiID plus = ImHashStr("+", 0, ImHashStr("Perlin seed", 0, window->ID));
    const float x = window->DC.CursorStartPos.x + window->ItemWidthDefault - ImGui::GetFrameHeight() * 0.5f;
    const auto at = FindItem(tool, plus, x);
    ASSERT_TRUE(at.has_value()) << "the seed's + button";
    EXPECT_EQ(tool.GetBuildCount(), 1u) << "hovering changes nothing";

    Click(tool, *at);
    EXPECT_EQ(tool.GetBuildCount(), 2u) << "one change, one rebuild, in that frame";
    EXPECT_EQ(tool.GetBuilder().GetSeed(), 8);
    EXPECT_EQ(m_module.GetProceduralMaps().at("Maps/Procedural/Forest.json").GetSeed(), 7)
        << "the module's template is never edited";

    Mouse(ImVec2(-1, -1));
    for (int i = 0; i < 5; ++i) MenuFrame(tool);
    EXPECT_EQ(tool.GetBuildCount(), 2u);
}

// A drag changes the width in every frame it lasts; a build in each of them would make the tool stall
// for as long as the drag lasts on a large map. One build when it is let go.
TEST_F(MapToolTest, ADragRebuildsOnceWhenLetGo) {
    FieldSimMapGeneratorClient tool(nullptr, m_module, glm::vec2(1280, 720));
    MenuFrame(tool);
    const ImGuiWindow* window = ImGui::FindWindowByName("Menu");
    ASSERT_NE(window, nullptr);
    const auto at = FindItem(tool, ImHashStr("Width", 0, window->ID), window->DC.CursorStartPos.x + 20.0f);
    ASSERT_TRUE(at.has_value()) << "the width's drag";
    Mouse(*at, true);
    MenuFrame(tool);
    for (int step = 1; step <= 10; ++step) {
        Mouse(ImVec2(at->x + 10.0f * static_cast<float>(step), at->y), true);
        MenuFrame(tool);
    }
    EXPECT_GT(tool.GetBuilder().GetSize().width, 24) << "the drag changed the setting";
    EXPECT_EQ(tool.GetBuildCount(), 1u) << "no build while the drag lasts";
    Mouse(ImVec2(at->x + 100.0f, at->y), false);
    MenuFrame(tool);
    EXPECT_EQ(tool.GetBuildCount(), 2u) << "one build when it ends";
    EXPECT_EQ(tool.GetMap().GetSize().width, tool.GetBuilder().GetSize().width);
    MenuFrame(tool);
    EXPECT_EQ(tool.GetBuildCount(), 2u);
}

// The "Menu" window as it opens the first time, then with its editor opened: all of the editor shows,
// nothing to scroll to, for sheets whose previews fit a row and sheets whose previews wrap; and no
// more than a line of it stays empty. A size remembered in imgui.ini wins over the first-use size.
TEST_F(MapToolTest, MenuOpensLargeEnoughForTheOpenEditorUnlessASizeIsRemembered) {
    struct Case {
        const char* name;
        i32 columns, rows;  // of every sheet; 0 for none
        bool fits;          // on the 1900 x 1000 display
        const char* ini;    // what imgui.ini remembers
    };
    const Case cases[] = {
        {"previews of eight frames, a row each", 4, 2, true, ""},
        {"previews of twenty frames, wrapped", 10, 2, true, ""},
        {"no sheets", 0, 0, true, ""},
        {"previews taller than the display", 10, 6, false, ""},
        {"a remembered size", 4, 2, true, "[Window][Menu]\nPos=30,40\nSize=200,150\nCollapsed=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImGui::DestroyContext();
        HeadlessGui::SetUp();
        if (*c.ini) ImGui::LoadIniSettingsFromMemory(c.ini);
        MapProceduralBuilder forest;
        forest.SetSize(24, 16);
        if (c.columns > 0) {
            forest.SetTilesSheet(UnloadedSheet(c.columns, c.rows));
            forest.SetTileDecorationsSheet(UnloadedSheet(c.columns, c.rows));
            forest.SetObjectDecorationsSheet(UnloadedSheet(c.columns, c.rows));
            forest.SetObstaclesSheet(UnloadedSheet(c.columns, c.rows));
        }
        m_module.ProceduralMaps()["Maps/Procedural/Forest.json"] = forest;
        FieldSimMapGeneratorClient tool(nullptr, m_module, glm::vec2(1280, 720));
        Frame([&] { tool.DrawMenu(); });
        ImGuiWindow* window = ImGui::FindWindowByName("Menu");
        ASSERT_NE(window, nullptr);
        window->StateStorage.SetInt(ImHashStr("Map Procedural Builder", 0, window->ID), 1);
        for (int i = 0; i < 3; ++i) Frame([&] { tool.DrawMenu(); });
        if (*c.ini) {
            EXPECT_EQ(window->Size.x, 200.0f);
            EXPECT_EQ(window->Size.y, 150.0f);
            EXPECT_EQ(window->Pos.x, 30.0f);
            continue;
        }
        ASSERT_NE(WindowText("Menu").find("Perlin seed"), std::string::npos) << "the editor is open";
        EXPECT_EQ(window->ScrollMax.x, 0.0f) << "content beyond the right edge";
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        EXPECT_LE(window->Pos.y + window->Size.y, display.y - window->Pos.y) << "the whole window shows";
        if (!c.fits) {
            EXPECT_GT(window->ScrollMax.y, 0.0f) << "the rest is scrolled to";
            continue;
        }
        EXPECT_EQ(window->ScrollMax.y, 0.0f) << "content below the bottom edge";
        const float empty_below = window->InnerRect.Max.y - (window->DC.CursorMaxPos.y + ImGui::GetStyle().WindowPadding.y);
        EXPECT_LT(empty_below, ImGui::GetFrameHeightWithSpacing()) << "no more room than the editor needs";
    }
}

TEST_F(MapToolTest, ExitLogsOnceWhenTheEngineLetsItGo) {
    FieldSimMapGeneratorClient tool(nullptr, m_module, glm::vec2(1280, 720));
    tool.Exit();
    EXPECT_NE(tool.m_flags & ACTIVITY_FINISHED, 0u);
    LogCapture log;
    tool.OnExit();
    EXPECT_EQ(log.Text(), "CLIENT INFO: Exiting Field Map Generator\n");
}

// In the real window: a resize moves the OpenGL viewport along, while the tool's camera keeps the
// viewport it opened with.
TEST(MapToolWindow, AResizeLeavesTheCameraAlone) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    Module module;
    MapProceduralBuilder forest;
    forest.SetSize(24, 16);
    module.ProceduralMaps()["Maps/Procedural/Forest.json"] = forest;
    Engine engine("Quillmarch", 1900, 1000);
    glm::vec2 opened{};
    bool resized = false;
    int frame = 0;
    engine.Run(
        [&](Engine& e) -> IActivity* {
            ImGui::GetIO().IniFilename = nullptr;
            return new FieldSimMapGeneratorClient(e, module);
        },
        [&](Engine& e, IActivity* top) {
            const auto* tool = dynamic_cast<FieldSimMapGeneratorClient*>(top);
            ASSERT_NE(tool, nullptr);
            if (frame++ == 0) {
                opened = tool->GetCamera().GetViewport();
                EXPECT_EQ(opened, glm::vec2(e.GetWidth(), e.GetHeight()));
                SDL_SetWindowSize(e.GetWindow(), 900, 600);
            } else if (e.GetWidth() == 900 || frame > 100) {
                resized = e.GetWidth() == 900 && e.GetHeight() == 600;
                EXPECT_EQ(tool->GetCamera().GetViewport(), opened);
                e.Quit();
            }
        });
    EXPECT_TRUE(resized) << "the viewport follows the window";
}

TEST_F(MapToolTest, WithoutTheForestTemplateItClosesItself) {
    Module empty;
    LogCapture log;
    FieldSimMapGeneratorClient tool(nullptr, empty, glm::vec2(1280, 720));
    EXPECT_NE(tool.m_flags & ACTIVITY_FINISHED, 0u);
    EXPECT_EQ(tool.GetBuildCount(), 0u);
    EXPECT_TRUE(log.Contains("CLIENT ERROR: Could not find procedural map Maps/Procedural/Forest.json\n"));
    MenuFrame(tool);  // its window still draws, without an editor to build from
    EXPECT_EQ(tool.GetBuildCount(), 0u);
}

}  // namespace
