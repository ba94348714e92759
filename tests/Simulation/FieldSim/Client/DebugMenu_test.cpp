/*
 * Drives the whole debug menu in a headless GUI against a real FieldSimServer whose clock is a
 * member the tests advance by hand. A fixture builds each frame's inputs, draws the window at a
 * fixed place and size, finds items by moving the pointer until ImGui reports them hovered, and
 * clicks them over three frames. Tests then read the server's flags, tick and command queue, the
 * bools and selections the menu writes back, and the window's own state. Some tests recreate the
 * ImGui context to start from a saved layout or from none.
 */
#include "Simulation/FieldSim/Client/DebugMenu.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Camera.h"
#include "HeadlessGui.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionType.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"
#include "Simulation/FieldSim/Server/SimFlags.h"
#include "support/GuiReadback.h"

namespace {

using namespace std::chrono_literals;

class DebugMenuTest : public HeadlessGui {
protected:
    DebugMenuFrame MakeFrame() {
        // The menu writes back into the fixture's bools through this frame, as the tests read them
        // after a click; audio starts null and only one test sets it.
        return DebugMenuFrame{server,        camera, nullptr, 60.0f, 16.0f, {16.0f, 1.0f}, stats, frames, agents, divisions,
                              fast_forward, select_agents, select_all_divs};
    }

    // The window at the top-left corner, 500 x 980 from its second frame on (it opens at its own place
    // and size).
    void Draw(bool collapsed = false) {
        Frame([&] {
            ImGui::SetWindowPos(DEBUG_MENU_TITLE, ImVec2(0, 0));
            ImGui::SetWindowSize(DEBUG_MENU_TITLE, ImVec2(500, 980));
            ImGui::SetNextWindowCollapsed(collapsed);
            result = DrawDebugMenu(open, plots, MakeFrame());
        });
    }

    // Where the item with this label (at the window's top level) is, found by moving the pointer over
    // the window until the GUI reports it hovered; scans the column at x, or the row at y.
    std::optional<ImVec2> Find(const char* label, float x = 30.0f, std::optional<float> row = std::nullopt) {
        Draw();
        const ImGuiWindow* window = ImGui::FindWindowByName(DEBUG_MENU_TITLE);
        if (window == nullptr) return std::nullopt;
        // This is the ID ImGui gives an item with this label pushed directly under the window, so
        // only top-level items can match.
        const ImGuiID id = ImHashStr(label, 0, window->ID);
        // Points are probed every 2 px; each probe moves the pointer and draws a frame, and
        // HoveredId is read after that frame.
        for (float t = 1.0f; t < 980.0f; t += 2.0f) {
            const ImVec2 at = row ? ImVec2(t, *row) : ImVec2(x, t);
            // In row mode the scan runs along x and stops past 500, the window's width.
            if (row && t > 500.0f) break;
            Mouse(at);
            Draw();
            if (ImGui::GetCurrentContext()->HoveredId == id) return at;
        }
        return std::nullopt;
    }

    // Hover, press and release take three frames; ImGui reports the click on the release frame.
    void Click(ImVec2 at) {
        Mouse(at);
        Draw();
        Mouse(at, true);
        Draw();
        Mouse(at);
        Draw();
    }

    bool ClickItem(const char* label, float x = 30.0f, std::optional<float> row = std::nullopt) {
        const std::optional<ImVec2> at = Find(label, x, row);
        if (!at) return false;
        Click(*at);
        return true;
    }

    // Steps the world as a frame would, long enough after the last one for a tick to be due.
    void Step() {
        // The server reads `now` through the clock it was given, so only this advance moves its
        // time.
        now += 40ms;
        server.Step();
    }

    ecs::entity AddAgent(glm::vec2 p) {
        ecs::registry& reg = server.GetRegistry();
        const ecs::entity e = reg.create();
        reg.emplace<component::position>(e, p.x, p.y, 0.0f);
        reg.emplace<component::Health>(e, 10);
        return e;
    }

    Module module;
    std::chrono::steady_clock::time_point now{};
    // Members initialise in declaration order, so module and now exist when server is built with
    // them; the clock lambda reads now on each call.
    FieldSimServer server{module, [this] { return now; }};
    Camera camera{{0, 0, 100}, 1900, 1000};
    RingBuffer<ServerStats> stats{GRAPH_SAMPLES};
    RingBuffer<FrameSample> frames{GRAPH_SAMPLES};
    std::vector<ecs::entity> agents, divisions;
    bool fast_forward = false, select_agents = false, select_all_divs = false, open = true;
    DebugGraphPlots plots;
    DebugMenuResult result;
};

TEST_F(DebugMenuTest, PauseThenEachTickPressRunsExactlyOneTick) {
    Step();
    // One step from the zero clock runs the first tick.
    ASSERT_EQ(server.GetTick(), 1u);
    ASSERT_TRUE(ClickItem("Pause"));
    EXPECT_TRUE(server.TestFlags(SIM_PAUSED));
    // Three due steps while paused leave the tick at 1.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(server.GetTick(), 1u) << "paused";

    const std::optional<ImVec2> unpause = Find("Unpause");
    ASSERT_TRUE(unpause);
    for (u64 press = 1; press <= 3; ++press) {
        // "Tick" is found on the row of "Unpause" by scanning x from the left at that y.
        ASSERT_TRUE(ClickItem("Tick", 0.0f, unpause->y));
        for (int i = 0; i < 3; ++i) Step();
        // Each press lets exactly one more tick run across three steps, and the pause holds
        // afterwards.
        EXPECT_EQ(server.GetTick(), 1u + press) << "press " << press;
        EXPECT_TRUE(server.TestFlags(SIM_PAUSED));
    }

    ASSERT_TRUE(ClickItem("Unpause"));
    EXPECT_FALSE(server.TestFlags(SIM_PAUSED));
    Step();
    // 1 before pausing, 3 single ticks, then one more once unpaused: 5.
    EXPECT_EQ(server.GetTick(), 5u);
}

TEST_F(DebugMenuTest, FastForwardExitAndClose) {
    // The same checkbox switches both the fixture's bool and the server's flag, and a second click
    // turns both off.
    ASSERT_TRUE(ClickItem("Fast forward >>>"));
    EXPECT_TRUE(fast_forward);
    EXPECT_TRUE(server.TestFlags(SIM_FAST_FORWARD));
    ASSERT_TRUE(ClickItem("Fast forward >>>"));
    EXPECT_FALSE(fast_forward);
    EXPECT_FALSE(server.TestFlags(SIM_FAST_FORWARD));

    // "Exit" reports itself in the frame of the click only.
    const std::optional<ImVec2> exit = Find("Exit");
    ASSERT_TRUE(exit);
    // Find leaves the pointer over "Exit", so the press and the release take only two more frames.
    Mouse(*exit, true);
    Draw();
    Mouse(*exit);
    Draw();
    EXPECT_TRUE(result.exit);
    Draw();
    // The next frame reports no exit, and the click on Exit leaves `open` as it was.
    EXPECT_FALSE(result.exit);
    EXPECT_TRUE(open);

    // The close button is searched for along the title bar at y = 9, from the left; clicking it
    // clears `open`.
    ASSERT_TRUE(ClickItem("#CLOSE", 0.0f, 9.0f));
    EXPECT_FALSE(open);
}

// The window as it opens the first time, then with its camera and audio sections opened: wide enough
// for their lines with the camera far out on a zoomed-out view, and for "Fast forward >>>"; tall enough
// for the camera's section beside every header. A size remembered in imgui.ini wins.
TEST_F(DebugMenuTest, OpensWideEnoughForItsLinesUnlessASizeIsRemembered) {
    Audio audio;
    camera.SetViewSize({999.0f, 561.0f});
    camera.CenterOn({-500.0f, -500.0f});
    const auto draw = [&] {
        Frame([&] {
            DebugMenuFrame frame = MakeFrame();
            frame.audio = &audio;
            result = DrawDebugMenu(open, plots, frame);
        });
    };
    // The first pass loads no settings; the second loads a saved 200 x 150 place before the window
    // is first drawn.
    for (const char* ini : {"", "[Window][Debug Menu]\nPos=30,40\nSize=200,150\nCollapsed=0\n"}) {
        SCOPED_TRACE(*ini ? "remembered" : "first use");
        // A fresh context for each pass, so no window state from the previous pass survives;
        // settings have to be loaded before the first draw to apply.
        ImGui::DestroyContext();
        HeadlessGui::SetUp();
        if (*ini) ImGui::LoadIniSettingsFromMemory(ini);
        draw();
        ImGuiWindow* window = ImGui::FindWindowByName(DEBUG_MENU_TITLE);
        ASSERT_NE(window, nullptr);
        // The size is read after two more frames, once the first-use size is in place.
        for (int i = 0; i < 2; ++i) draw();
        const ImVec2 opened = window->Size;
        const std::string closed_text = WindowText(DEBUG_MENU_TITLE);
        // Storing 1 under the header's ID in the window's storage opens the "Camera" collapsing
        // header as a click would.
        window->StateStorage.SetInt(ImHashStr("Camera", 0, window->ID), 1);
        for (int i = 0; i < 2; ++i) draw();
        // With a remembered size the window keeps 200 x 150 and stays 200 wide after the section
        // opens; the later checks apply to first use only.
        if (*ini) {
            EXPECT_EQ(opened.x, 200.0f);
            EXPECT_EQ(opened.y, 150.0f);
            EXPECT_EQ(window->Size.x, 200.0f);
            continue;
        }
        EXPECT_NE(closed_text.find("Fast forward >>>"), std::string::npos) << closed_text;
        ASSERT_NE(WindowText(DEBUG_MENU_TITLE).find("size px"), std::string::npos) << "the camera's section is open";
        // A ScrollMax of zero on an axis means the content fits the window along it.
        EXPECT_EQ(window->ScrollMax.x, 0.0f) << "a camera line reaches beyond the right edge";
        EXPECT_EQ(window->ScrollMax.y, 0.0f) << "the camera's section reaches below the bottom edge";
        window->StateStorage.SetInt(ImHashStr(AUDIO_HEADER, 0, window->ID), 1);
        draw();
        // Scrolling past the end clamps to the bottom, where the audio panel is drawn.
        ImGui::SetScrollY(window, 1.0e5f);  // the audio panel: at the bottom, as far as the window scrolls
        for (int i = 0; i < 2; ++i) draw();
        ASSERT_NE(WindowText(DEBUG_MENU_TITLE).find("Listener position"), std::string::npos) << "the audio panel is open";
        EXPECT_EQ(window->ScrollMax.x, 0.0f) << "an audio line reaches beyond the right edge";
        // Opening more sections must not resize the window after it first opened.
        EXPECT_EQ(window->Size.x, opened.x) << "sized once, when it opened";
        EXPECT_LT(opened.x, ImGui::GetIO().DisplaySize.x * 0.5f) << "no wider than its lines need";
    }
}

// As a battle opens, a place the window remembers from before (the saved layout, or where the player
// left it in an earlier battle of the run) is kept wherever it covers none of the battle's opening
// windows; where it covers one, the window opens clear of them all. Later in the battle the player puts
// it where he likes, over them too.
TEST_F(DebugMenuTest, ARememberedPlaceGivesWayToTheOpeningWindowsOnlyAsTheBattleOpens) {
    const std::vector<Rect> windows{{875, 122, 1025, 177}, {500, 880, 1400, 1000}};  // "Deployment stage" and the deck
    // The comparisons are strict, so rectangles that only share an edge do not cover each other.
    const auto covers = [](const Rect& r, const Rect& w) { return r.x0 < w.x1 && w.x0 < r.x1 && r.y0 < w.y1 && w.y0 < r.y1; };
    struct Case {
        const char* name;
        const char* ini;                 // the saved layout
        std::optional<Rect> left_there;  // where an earlier battle of this run left the window
        Rect remembered;
        bool kept;
    };
    const char* over_deployment = "[Window][Debug Menu]\nPos=700,8\nSize=409,460\nCollapsed=0\n";
    const Case cases[] = {
        {"saved over the deployment window", over_deployment, std::nullopt, {700, 8, 1109, 468}, false},
        {"saved over the deck", "[Window][Debug Menu]\nPos=700,600\nSize=409,460\nCollapsed=0\n", std::nullopt, {700, 600, 1109, 1060}, false},
        {"saved clear of them", "[Window][Debug Menu]\nPos=20,300\nSize=409,460\nCollapsed=0\n", std::nullopt, {20, 300, 429, 760}, true},
        {"saved collapsed, clear of them", "[Window][Debug Menu]\nPos=1480,8\nSize=409,460\nCollapsed=1\n", std::nullopt, {1480, 8, 1889, 468}, true},
        {"left over the deployment window", "", Rect{800, 50, 1100, 350}, {800, 50, 1100, 350}, false},
        {"left clear of them, over a saved place that was not", over_deployment, Rect{1100, 200, 1400, 500}, {1100, 200, 1400, 500}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImGui::DestroyContext();
        HeadlessGui::SetUp();
        if (*c.ini) ImGui::LoadIniSettingsFromMemory(c.ini);
        const auto draw = [&](bool opening) {
            Frame([&] {
                DebugMenuFrame frame = MakeFrame();
                frame.opening_windows = windows;
                frame.opening = opening;
                result = DrawDebugMenu(open, plots, frame);
            });
        };
        // For a place left in an earlier battle, one opening draw comes first, then a frame moves
        // and sizes the window there before the next battle opens.
        if (c.left_there) {
            draw(true);  // the earlier battle
            Frame([&] {
                ImGui::SetWindowPos(DEBUG_MENU_TITLE, ImVec2(c.left_there->x0, c.left_there->y0));
                ImGui::SetWindowSize(DEBUG_MENU_TITLE, ImVec2(c.left_there->Width(), c.left_there->Height()));
            });
        }
        draw(true);
        const ImGuiWindow* window = ImGui::FindWindowByName(DEBUG_MENU_TITLE);
        ASSERT_NE(window, nullptr);
        // SizeFull is used so a collapsed window is measured at its full height, as in the
        // collapsed case.
        const Rect at{window->Pos.x, window->Pos.y, window->Pos.x + window->SizeFull.x, window->Pos.y + window->SizeFull.y};
        const std::string where = "at (" + std::to_string(at.x0) + ", " + std::to_string(at.y0) + ") - (" + std::to_string(at.x1) + ", " +
                                  std::to_string(at.y1) + ")";
        if (c.kept) {
            EXPECT_TRUE(at.x0 == c.remembered.x0 && at.y0 == c.remembered.y0 && at.x1 == c.remembered.x1 && at.y1 == c.remembered.y1) << where;
            continue;
        }
        for (const Rect& w : windows) EXPECT_FALSE(covers(at, w)) << where;
        // A window moved off the opening windows may shrink to fit but never grows past the
        // remembered size.
        EXPECT_LE(at.Width(), c.remembered.Width()) << where;
        EXPECT_LE(at.Height(), c.remembered.Height()) << where;

        // Moved over the deployment window by the player afterwards, it stays.
        Frame([&] { ImGui::SetWindowPos(DEBUG_MENU_TITLE, ImVec2(700, 8)); });
        for (int i = 0; i < 2; ++i) draw(false);
        EXPECT_EQ(window->Pos.x, 700.0f);
        EXPECT_EQ(window->Pos.y, 8.0f);
    }
}

TEST_F(DebugMenuTest, FrameTimesAreSampledOnlyWhileTheWindowIsOpen) {
    // Each expanded draw adds one frame sample.
    for (int i = 0; i < 4; ++i) Draw();
    EXPECT_EQ(frames.Size(), 4);
    for (int i = 0; i < 4; ++i) Draw(true);
    // While collapsed, the four draws add none.
    EXPECT_EQ(frames.Size(), 4) << "collapsed";
    Draw();
    EXPECT_EQ(frames.Size(), 5);
}

TEST_F(DebugMenuTest, SelectionModeAndRandomGoTo) {
    ASSERT_TRUE(ClickItem("Control Options"));
    // Find returns nothing when no point hovers the item, here because the button is not drawn.
    EXPECT_FALSE(Find("Random GoTo")) << "hidden while no agent is selected";
    ASSERT_TRUE(ClickItem("Select agents"));
    EXPECT_TRUE(select_agents);
    ASSERT_TRUE(ClickItem("Select all divs"));
    EXPECT_TRUE(select_all_divs);

    agents = {AddAgent({1, 1}), AddAgent({2, 2}), AddAgent({3, 3})};
    ASSERT_TRUE(ClickItem("Random GoTo"));
    // The queue must hold one go-to order for each selected agent.
    const std::vector<SimCommandEntry> queue = server.GetCommandQueue();
    ASSERT_EQ(queue.size(), agents.size());
    std::vector<ecs::entity> ordered;
    for (const SimCommandEntry& e : queue) {
        const auto* go = std::get_if<SimCommandAgentGoTo>(&e.command);
        ASSERT_NE(go, nullptr);
        ordered.push_back(go->id);
        for (const float v : {go->goal.x, go->goal.y}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1000.0f);
            // Each goal coordinate lies in [0, 1000) and has no fractional part.
            EXPECT_EQ(v, static_cast<float>(static_cast<int>(v))) << "whole numbers";
        }
    }
    // Sorting both sides compares the ids as sets, so the queue's order is not checked.
    std::sort(ordered.begin(), ordered.end());
    std::vector<ecs::entity> expected = agents;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ordered, expected) << "one order per selected agent";
}

TEST_F(DebugMenuTest, DrawOptionsSwitchTheWorldsLayers) {
    ASSERT_TRUE(ClickItem("Draw Options"));
    // Grid must start off, so the click below turns it on.
    ASSERT_FALSE(server.TestFlags(DRAW_GRID));
    ASSERT_TRUE(ClickItem("Draw grid"));
    EXPECT_TRUE(server.TestFlags(DRAW_GRID));
    ASSERT_TRUE(ClickItem("Draw sprites"));
    EXPECT_FALSE(server.TestFlags(DRAW_SPRITES));
    EXPECT_TRUE(server.TestFlags(DRAW_MAP)) << "the other layers stay";
}

TEST_F(DebugMenuTest, DivisionInspectorShowsTheLastSelectedDivision) {
    ecs::registry& reg = server.GetRegistry();
    const ecs::entity division = reg.create();
    const ecs::entity agent = AddAgent({0, 0});
    reg.emplace<Division>(division, Division({agent}, 0, DivisionType::INFANTRY, DivisionAI{}, Formation({{0, 0}, {1, 0}}, 1, 1.0f)));
    // Only `division` carries a Division component; this entity has position and health alone.
    const ecs::entity not_a_division = AddAgent({5, 5});

    const auto vertices = [&](std::vector<ecs::entity> selected) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(500, 900));
            ImGui::Begin("Inspector");
            DrawDivisionInspector(selected, reg);
            ImGui::End();
        });
        // As in the other tests, the draw list's vertex count shows whether the inspector drew
        // anything.
        return DrawListOf("Inspector")->VtxBuffer.Size;
    };
    const int nothing = vertices({});
    EXPECT_EQ(vertices({not_a_division}), nothing);
    EXPECT_GT(vertices({not_a_division, division}), nothing);
    // With the division first and a non-division last, nothing beyond the empty view is drawn, so
    // only the last selected entity is inspected.
    EXPECT_EQ(vertices({division, not_a_division}), nothing) << "only the last selected one counts";
}

}  // namespace
