// The map tool: "Field Map Generator" opens it, the wheel zooms its view, the settings editor's seed "+"
// rebuilds the map (and the picture changes with it), its "Exit" returns to the menu; then the menu's
// "Exit" ends the program.
#include <glm/common.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Activities/FieldSimMapGeneratorClient.h"
#include "Activities/MainMenu.h"
#include "Engine/Engine.h"
#include "Player.h"
#include "RunChecks.h"
#include "Scenario.h"
#include "Steps.h"
#include "support/GuiReadback.h"

namespace {

// The tool's own window, whose rectangle MapChange leaves out.
constexpr const char* TOOL_MENU = "Menu";
// Used both to wheel the map and to predict the view it should reach.
constexpr int TOOL_ZOOM_NOTCHES = 30;

// Null whenever the top activity is not the map tool; the steps use it after an Until confirms the
// tool.
FieldSimMapGeneratorClient* Tool(const Player& player) { return dynamic_cast<FieldSimMapGeneratorClient*>(player.Top()); }

// The window's rectangle, in window pixels.
Rect WindowRect(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    // An empty Rect when the window is not drawn; MapChange then compares the whole picture.
    return w ? Rect{w->Pos.x, w->Pos.y, w->Pos.x + w->Size.x, w->Pos.y + w->Size.y} : Rect{};
}

// The share of the picture's pixels, outside the tool's window, that differ between the two.
float MapChange(const Picture& a, const Picture& b) {
    const Rect menu = WindowRect(TOOL_MENU);
    // The picture outside the menu window is split into the strip right of it and the block below
    // it.
    const Rect right{menu.x1, 0.0f, static_cast<float>(a.width), static_cast<float>(a.height)};
    const Rect below{0.0f, menu.y1, menu.x1, static_cast<float>(a.height)};
    const float right_area = right.Width() * right.Height(), below_area = below.Width() * below.Height();
    // The two shares are averaged by area. Shares 0.3 over 300000 pixels and 0.1 over 100000 give
    // (90000 + 10000) / 400000 = 0.25.
    return (DifferingShare(a, b, right, 8) * right_area + DifferingShare(a, b, below, 8) * below_area) / (right_area + below_area);
}

}  // namespace

void AddMapToolSteps(Scenario& run, Player& player, RunState& state) {
    struct Shots {
        Picture first, again, after;
        int seed = 0;
        glm::vec2 view{0.0f};
    };
    // Shared so the queued lambdas, run on later frames, keep the pictures after this step's setup
    // returns.
    auto shots = std::make_shared<Shots>();
    player.AddStep("\"Field Map Generator\": the wheel zooms; seed \"+\" rebuilds the map, and the picture changes", 120,
                   [&, shots](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        Shots& s = *shots;
        player.Resize(script, MENU_WIDTH, MENU_HEIGHT);
        script.ClickLabel("Options", "Field Map Generator")
            .Until([&] { return Tool(player) != nullptr; }, 3, "the map tool is on top")
            .Do([&] {
                const FieldSimMapGeneratorClient& tool = *Tool(player);
                run.Check(tool.GetBuildCount() == 1 && tool.GetMap().HasTiles(), "the tool opens with one built map");
                s.seed = tool.GetBuilder().GetSeed();
                Camera zoomed = tool.GetCamera();
                // The expected view comes from a copy of the tool's camera zoomed once per notch,
                // the same step the wheel is checked to make.
                for (int i = 0; i < TOOL_ZOOM_NOTCHES; ++i) zoomed.Zoom(-1.0f);
                s.view = zoomed.GetViewSize();
            })
            .Wait(1)
            // Closer in: a livelier picture, and far fewer tiles for the software renderer.
            .MoveOnField(OpenFieldPixel, "the map")
            .Wait(InputScript::GUI_LATENCY)
            .Wheel(TOOL_ZOOM_NOTCHES)
            .Until([&] { return glm::distance(Tool(player)->GetCamera().GetViewSize(), s.view) < 1e-3f; }, InputScript::GUI_LATENCY + 2,
                   "the wheel zooms the map in, a step a notch")
            .Wait(1)
            .Do([&] { s.first = run.Screenshot(engine, "map_tool"); })
            .Wait(1)
            .Do([&] { s.again = CapturePicture(static_cast<int>(engine.GetWidth()), static_cast<int>(engine.GetHeight())); });
        // The editor's header: the window opened large enough for the whole editor, nothing of it to
        // scroll to or to resize the window for.
        script.ClickLabel(TOOL_MENU, "Map Procedural Builder")
            .Wait(1)
            .Do([&] {
                run.Check(Tool(player)->GetBuildCount() == 1, "opening the editor does not rebuild the map");
                const ImGuiWindow* w = ImGui::FindWindowByName(TOOL_MENU);
                const std::string text = WindowText(TOOL_MENU);
                // Zero maximum scroll on both axes means the editor fits its window.
                run.Check(w != nullptr && w->ScrollMax.x == 0.0f && w->ScrollMax.y == 0.0f &&
                              text.find("Perlin octaves (max 12)") != std::string::npos && text.find("Tiles") != std::string::npos,
                          "the tool's window shows the whole editor, every label and preview (it reads \"" + text + "\")");
            });
        // "+" on the line of "Perlin seed".
        script.ClickGui([]() -> std::optional<glm::vec2> {
            // Until "Perlin seed" is drawn, nothing is returned.
            const std::vector<GuiTextRect> seed = FindLabel(TOOL_MENU, "Perlin seed");
            if (seed.empty()) return std::nullopt;
            // The "+" chosen is on the seed's row (centres within 2 pixels vertically) and to the
            // left of the seed label, rounded to a whole pixel.
            for (const GuiTextRect& plus : FindLabel(TOOL_MENU, "+"))
                if (std::abs(plus.Center().y - seed[0].Center().y) < 2.0f && plus.Center().x < seed[0].min.x)
                    return glm::round(glm::vec2(plus.Center().x, plus.Center().y));
            return std::nullopt;
        }, TOOL_MENU, "the \"+\" of \"Perlin seed\"")
            .Do([&] {
                const FieldSimMapGeneratorClient& tool = *Tool(player);
                run.Check(tool.GetBuildCount() == 2, "one edit rebuilds the map once");
                // The seed read before the edit must have risen by exactly one.
                run.Check(tool.GetBuilder().GetSeed() == s.seed + 1, "the edit raised the seed by one");
                run.Check(tool.GetMap().HasTiles(), "the rebuilt map has tiles");
            })
            .Wait(1)
            .Do([&] {
                s.after = run.Screenshot(engine, "map_tool_next_seed");
                const float same = MapChange(s.first, s.again), changed = MapChange(s.first, s.after);
                std::printf("E2E INFO: the map's picture: %.3f of it changes over a frame, %.3f with the next seed\n", static_cast<double>(same),
                            static_cast<double>(changed));
                // Frame-to-frame change must stay under 1% while the new seed changes over 20%.
                run.Check(same < 0.01f && changed > 0.2f, "the map's picture changes with the seed, and only then");
            })
            .ClickLabel(TOOL_MENU, "Exit")
            .Until([&] { return player.Top() == state.menu; }, 3, "the tool's \"Exit\" returns to the menu")
            .Do([&] {
                // The log must hold the tool's goodbye exactly once.
                run.Check(run.LogCount("CLIENT INFO: Exiting Field Map Generator\n") == 1, "the tool says goodbye once");
                run.Check(MenuMusicPlaying(player.GetEngine(), *state.menu), "the menu music restarts after the tool");
                run.Check(state.menu->GetArmies().size() == state.army_count, "the tool leaves the army list alone");
            });
    });

    player.AddStep("the menu's \"Exit\" ends the program", 20, [&](Scenario::Frame&, InputScript& script) {
        // The step ends when the menu's flags show ACTIVITY_FINISHED.
        script.ClickLabel("Options", "Exit").Until([&] { return (state.menu->m_flags & ACTIVITY_FINISHED) != 0; }, 1, "\"Exit\" finishes the menu");
    });
}
