// The end-to-end run: the shipped game driven through its real activities in a real window.
//
//   menu loads the shipped module -> "1v1" -> deployment -> "Done" -> fast forward until "Battle Results"
//   -> "Exit" -> the menu resumes (music restarts) -> "Field Map Generator" -> an edit rebuilds the map
//   -> "Exit" -> "Exit": the program ends with "ENGINE INFO: Terminating".
//
// Usage: quillmarch_e2e <artifact directory>, run from the directory holding shaders/ and Modules/.
// Screenshots of the menu, deployment, the battle, the results and the map tool land in the artifact
// directory. Exit status 0 when every check passed.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Activities/FieldSimMapGeneratorClient.h"
#include "Activities/MainMenu.h"
#include "Audio/AudioFSM.h"
#include "BuildInfo.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "GuiClick.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"

namespace {

// The harness's window: big enough for every window of the game, small enough for software rendering.
constexpr int WINDOW_WIDTH = 1280;
constexpr int WINDOW_HEIGHT = 720;
constexpr int ZOOM_IN_NOTCHES = 25;

std::vector<u32> Sorted(std::vector<u32> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Points down the middle of a window's content, one every half line: where a GuiClick looks for an item.
std::vector<ImVec2> ColumnOf(const char* window, float x_fraction) {
    std::vector<ImVec2> points;
    const ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr) return points;
    const float step = ImGui::GetFrameHeight() * 0.5f;
    const float x = w->Pos.x + w->Size.x * x_fraction;
    for (float y = w->Pos.y + step; y < w->Pos.y + w->Size.y; y += step) points.emplace_back(x, y);
    return points;
}

// Mouse-wheel notches, as the player turns the wheel: positive away from the player (zoom in).
void PushWheel(int notches) {
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = notches > 0 ? 1 : -1;
        wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&wheel);
    }
}

// True when the music state machine is playing exactly the menu's tracks (in any order).
bool MenuMusicPlaying(Engine& engine, const MainMenu& menu) {
    const AudioFSM& fsm = engine.GetAudio().GetFSM();
    return fsm.GetState() == StateTag::PLAYING_PLAYLIST && !menu.GetPlaylist().Empty() &&
           Sorted(fsm.GetContext().playlist.m_tracks) == Sorted(menu.GetPlaylist().m_tracks);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <artifact directory>\n", argv[0]);
        return 2;
    }
    Scenario run(argv[1]);
    Log("ENGINE INFO: Commit: %s\n", QM_COMMIT_ID);

    MainMenu* menu = nullptr;
    GuiClick click;
    u64 done_tick = 0;
    bool battle_shot = false;
    i32 seed_before = 0;
    int tool_phase = 0;  // 0: opening the editor's header, 1: pressing the seed's "+"
    std::vector<u32> menu_tracks;

    // --- The menu with the shipped module ------------------------------------------------------------
    run.AddStep("menu loads the shipped module", 10, [&](Scenario::Frame& f) {
        menu = dynamic_cast<MainMenu*>(f.top);
        if (!run.Check(menu != nullptr, "the first activity is the main menu")) return false;
        // The GUI sizes new windows in their first frames; the thumbnails animate from the third.
        if (f.frame < 3) return false;
        run.Check(run.LogCount("CLIENT INFO: Hello!!!\n") == 1, "the menu greets once");
        run.Check(menu->GetModule().GetDivisions().size() == 17, "the module's 17 division records are loaded");
        run.Check(menu->GetModule().GetProceduralMaps().count("Maps/Procedural/Forest.json") == 1, "the forest map template is loaded");
        run.Check(menu->GetStartHorn().has_value(), "the battle horn is known");
        run.Check(menu->GetArmies().size() == 1 && menu->GetArmies()[0].GetDivisions().empty(),
                  "the army builder starts with one empty army");
        run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music plays");
        menu_tracks = Sorted(menu->GetPlaylist().m_tracks);
        run.Screenshot(f.engine, "menu");

        run.Check(menu->StartDebugBattle(DebugBattle::ONE_V_ONE), "\"1v1\" starts a battle");
        const auto& armies = menu->GetArmies();
        run.Check(armies.size() == 2, "\"1v1\" makes two armies");
        for (const ArmyBuilder& army : armies) run.Check(army.GetDivisions().size() == 22, "each army has 22 divisions");
        run.Check(!armies[0].m_ai && armies[1].m_ai, "army 0 is the player's (AI off), army 1 the computer's");
        return true;
    });

    // --- Deployment -----------------------------------------------------------------------------------
    run.AddStep("deployment, then \"Done\"", 60, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        // Closer in: a livelier picture, and far fewer map tiles for the software renderer.
        if (f.frame == 0) PushWheel(ZOOM_IN_NOTCHES);
        if (f.frame < 3) return false;
        if (f.frame == 3) {
            run.Check(battle->IsDeploying() && battle->GetServer().TestFlags(SIM_DEPLOYMENT), "the battle opens in deployment");
            run.Screenshot(f.engine, "deployment");
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Deployment stage", "Done"), ColumnOf("Deployment stage", 0.5f),
                             "\"Done\" in \"Deployment stage\"");
        }
        if (battle->IsDeploying()) {
            run.Check(click.Step() || !click.Failed(), "found " + click.What());
            return false;
        }
        run.Check(!battle->GetServer().TestFlags(SIM_DEPLOYMENT | SIM_PAUSED), "\"Done\" starts the full battle");
        done_tick = battle->GetServer().GetTick();
        battle->SetFastForward(true);
        return true;
    });

    // --- The battle to its end --------------------------------------------------------------------------
    run.AddStep("fast forward until \"Battle Results\"", 20000, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        const u64 tick = battle->GetServer().GetTick();
        if (!battle_shot && tick >= done_tick + 150) {
            run.Screenshot(f.engine, "battle");
            battle_shot = true;
        }
        if (!battle->IsBattleOver()) return false;
        run.Check(battle->GetServer().TestFlags(SIM_PAUSED), "the decision pauses the battle");
        return true;
    });

    run.AddStep("results, then \"Exit\"", 200, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        if (f.frame < 3) return false;  // the results window is drawn from the frame after the decision
        if (f.frame == 3) {
            run.Check(battle->IsResultsMusicPlayed(), "the outcome's track was started");
            std::printf("E2E INFO: the battle ended in %s after %llu ticks\n", battle->IsVictory() ? "VICTORY!" : "DEFEAT!",
                        static_cast<unsigned long long>(battle->GetServer().GetTick()));
            run.Screenshot(f.engine, "results");
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Battle Results", "Exit"), ColumnOf("Battle Results", 0.25f),
                             "\"Exit\" in \"Battle Results\"");
        }
        // The engine pops the screen at the end of the frame in which "Exit" was pressed.
        if (battle->m_flags & ACTIVITY_FINISHED) return true;
        run.Check(click.Step() || !click.Failed(), "found " + click.What());
        return false;
    });

    // --- Back in the menu, then the map tool ---------------------------------------------------------
    run.AddStep("the menu resumes with its music", 5, [&](Scenario::Frame& f) {
        if (!run.Check(f.top == menu, "the menu is on top again")) return false;
        run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music restarts");
        run.Check(Sorted(menu->GetPlaylist().m_tracks) == menu_tracks, "the menu keeps its tracks");
        run.Check(menu->GetArmies().size() == 2 && !menu->GetArmies()[0].m_ai, "the army list stays the menu's");
        run.Check(menu->OpenMapTool(), "\"Field Map Generator\" opens the tool");
        return true;
    });

    run.AddStep("an edit in the map tool rebuilds the map", 400, [&](Scenario::Frame& f) {
        auto* tool = dynamic_cast<FieldSimMapGeneratorClient*>(f.top);
        if (!run.Check(tool != nullptr, "the map tool is on top")) return false;
        if (f.frame == 0) PushWheel(ZOOM_IN_NOTCHES);
        if (f.frame < 2) return false;
        if (f.frame == 2) {
            run.Check(tool->GetBuildCount() == 1 && tool->GetMap().HasTiles(), "the tool opens with one built map");
            seed_before = tool->GetBuilder().GetSeed();
            // Room for the whole editor; the GUI would otherwise keep the window at its first, closed size.
            ImGui::SetWindowPos("Menu", ImVec2(20, 20));
            ImGui::SetWindowSize("Menu", ImVec2(560, 620));
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Menu", "Map Procedural Builder"), ColumnOf("Menu", 0.3f),
                             "the \"Map Procedural Builder\" header");
            return false;
        }
        if (tool_phase == 0) {
            if (!click.Step()) return !run.Check(!click.Failed(), "found " + click.What());
            run.Check(tool->GetBuildCount() == 1, "opening the editor does not rebuild the map");
            // The "+" of "Perlin seed" sits at the right end of its item width.
            const ImGuiWindow* w = ImGui::FindWindowByName("Menu");
            const float x = w->DC.CursorStartPos.x + w->ItemWidthDefault - ImGui::GetFrameHeight() * 0.5f;
            std::vector<ImVec2> points;
            for (const ImVec2& p : ColumnOf("Menu", 0.0f)) points.emplace_back(x, p.y);
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Menu", "Perlin seed", "+"), points, "the \"+\" of \"Perlin seed\"");
            tool_phase = 1;
            return false;
        }
        if (tool->GetBuildCount() < 2) {
            run.Check(click.Step() || !click.Failed(), "found " + click.What());
            return false;
        }
        run.Check(tool->GetBuildCount() == 2, "one edit rebuilds the map once");
        run.Check(tool->GetBuilder().GetSeed() == seed_before + 1, "the edit raised the seed by one");
        run.Check(tool->GetMap().HasTiles(), "the rebuilt map has tiles");
        run.Screenshot(f.engine, "map_tool");
        tool->Exit();
        return true;
    });

    run.AddStep("back in the menu, \"Exit\"", 5, [&](Scenario::Frame& f) {
        if (!run.Check(f.top == menu, "the menu is on top again")) return false;
        run.Check(run.LogCount("CLIENT INFO: Exiting Field Map Generator\n") == 1, "the tool says goodbye once");
        run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music restarts after the tool");
        run.Check(menu->GetArmies().size() == 2, "the tool leaves the army list alone");
        menu->Exit();
        return true;
    });

    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run(
            [](Engine& e) -> IActivity* {
                // Window places from earlier runs would move the windows the harness clicks into.
                ImGui::GetIO().IniFilename = nullptr;
                SDL_SetWindowSize(e.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
                e.UpdateViewport();
                return CreateBaseActivity(e);
            },
            [&](Engine& e, IActivity* top) { run.OnFrame(e, top); });
    }

    const std::string log = run.LogText();
    const std::string last = "ENGINE INFO: Terminating\n";
    run.Check(run.AllStepsDone(), "every step ran (stopped at \"" + run.CurrentStep() + "\")");
    run.Check(log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0,
              "the run ends with \"ENGINE INFO: Terminating\"");
    std::printf("E2E %s: %d failed checks\n", run.Failures() == 0 ? "PASSED" : "FAILED", run.Failures());
    return run.Failures() == 0 ? 0 : 1;
}
