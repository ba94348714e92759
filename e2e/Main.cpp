// The end-to-end run: the shipped game driven through its real activities in a real window.
//
//   menu loads the shipped module -> "1v1" -> deployment -> "Done" -> F12 twice -> "Pause", "Tick"
//   -> fast forward until "Battle Results" -> "Exit" -> the menu resumes (music restarts)
//   -> "Field Map Generator" -> an edit rebuilds the map -> "Exit" -> "Exit": the program ends with
//   "ENGINE INFO: Terminating".
// A 1v1 still undecided after its tick budget is left through the debug menu's "Exit", and the results
// are reached through "Start simulation" with every army deleted (decided at once); --full-battle
// fights the 1v1 to its end instead.
//
// Usage: quillmarch_e2e <artifact directory> [--full-battle], run from the directory holding shaders/
// and Modules/.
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
constexpr int ZOOM_IN_NOTCHES = 30;
constexpr int FAST_WINDOW_WIDTH = 192;
constexpr int FAST_WINDOW_HEIGHT = 108;
// The battle screenshot is taken this many ticks after "Done", when the armies are on the move.
constexpr u64 BATTLE_SHOT_TICKS = 60;

std::vector<u32> Sorted(std::vector<u32> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Points down a window's content from its first line, one every half line: where a GuiClick looks for an item.
std::vector<ImVec2> ColumnOf(const char* window, float x_fraction) {
    std::vector<ImVec2> points;
    const ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr) return points;
    const float step = ImGui::GetFrameHeight() * 0.5f;
    const float x = w->Pos.x + w->Size.x * x_fraction;
    for (float y = w->DC.CursorStartPos.y + step; y < w->Pos.y + w->Size.y; y += step) points.emplace_back(x, y);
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

// One press and release of a key, as SDL reports them.
void PushKey(SDL_Scancode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        SDL_PushEvent(&event);
    }
}

// Puts the pointer over the upper middle of the window, where the battle screen shows only the field.
void PointAtField(Engine& engine) {
    SDL_WarpMouseInWindow(engine.GetWindow(), static_cast<int>(engine.GetWidth() / 2), static_cast<int>(engine.GetHeight() / 3));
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
    const bool full_battle = argc == 3 && std::string(argv[2]) == "--full-battle";
    if (argc != 2 && !full_battle) {
        std::fprintf(stderr, "usage: %s <artifact directory> [--full-battle]\n", argv[0]);
        return 2;
    }
    // Ticks of fast-forwarded battle the "1v1" gets to reach its results. When it is still undecided
    // the run leaves it and goes to the results through a battle without armies, which is decided at
    // once; --full-battle insists on the 1v1's own end.
    const u64 battle_ticks = full_battle ? 1000000 : 300;
    Scenario run(argv[1]);
    Log("ENGINE INFO: Commit: %s\n", QM_COMMIT_ID);

    MainMenu* menu = nullptr;
    GuiClick click;
    u64 done_tick = 0;
    bool battle_shot = false;
    i32 seed_before = 0;
    u64 paused_tick = 0;
    bool undecided = false;
    int battle_frame = 0;       // frames of the battle without armies
    size_t army_count = 0;      // the menu's armies when the battle was left  // the 1v1 was still on when its tick budget ran out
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
        // Closer in: a livelier picture, and far fewer map tiles for the software renderer. The wheel
        // zooms only with the pointer over the field, not over a window.
        if (f.frame == 0) PointAtField(f.engine);
        if (f.frame == 1) PushWheel(ZOOM_IN_NOTCHES);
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
        return true;
    });

    // --- Debug controls: F12 and "Pause"/"Tick" -----------------------------------------------------------
    run.AddStep("F12 toggles the debug menu once per press", 40, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        // A press in frame 0 and one in frame 6 (each with its release); the screen reads them a frame later.
        if (f.frame == 0) {
            run.Check(battle->IsDebugMenuShown(), "the debug menu starts open");
            PushKey(SDL_SCANCODE_F12);
        }
        if (f.frame == 5) {
            run.Check(!battle->IsDebugMenuShown(), "one F12 press closes it");
            PushKey(SDL_SCANCODE_F12);
        }
        if (f.frame < 10) return false;
        run.Check(battle->IsDebugMenuShown(), "the next press opens it again");
        return true;
    });

    run.AddStep("\"Pause\", then \"Tick\" advances exactly one tick", 40, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        if (f.frame == 0) battle->SetPaused(true);
        if (f.frame == 3) {
            paused_tick = battle->GetServer().GetTick();
            battle->StepOnce();
        }
        if (f.frame < 8) return false;
        run.Check(battle->GetServer().GetTick() == paused_tick + 1, "\"Tick\" runs one tick, and only one, while paused");
        battle->SetPaused(false);
        done_tick = battle->GetServer().GetTick();
        battle->SetFastForward(true);
        return true;
    });

    // --- The battle to its end --------------------------------------------------------------------------
    run.AddStep("fast forward until \"Battle Results\"", 200000, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        const u64 tick = battle->GetServer().GetTick();
        if (!battle_shot && tick >= done_tick + BATTLE_SHOT_TICKS) {
            run.Screenshot(f.engine, "battle");
            battle_shot = true;
            // Fast forward runs one tick per frame: a small window (and with it a small view of the map)
            // keeps those frames cheap for the software renderer until the battle is decided.
            SDL_SetWindowSize(f.engine.GetWindow(), FAST_WINDOW_WIDTH, FAST_WINDOW_HEIGHT);
        }
        if (f.frame % 300 == 0) {
            // Where the two sides stand: living divisions and their mean centre, per team.
            std::string sides;
            for (i32 team = 0; team < 2; ++team) {
                glm::vec2 sum(0.0f);
                int n = 0;
                for (const DivisionMarker& m : battle->GetMarkers()) {
                    if (m.team != team) continue;
                    sum += m.center;
                    ++n;
                }
                const glm::vec2 mean = n > 0 ? sum / static_cast<float>(n) : glm::vec2(0.0f);
                char text[96];
                std::snprintf(text, sizeof(text), " team %d: %d divisions at (%.0f, %.0f);", team, n,
                              static_cast<double>(mean.x), static_cast<double>(mean.y));
                sides += text;
            }
            std::printf("E2E INFO: tick %llu, %.1f ms per frame;%s\n", static_cast<unsigned long long>(tick),
                        static_cast<double>(f.engine.GetDeltaTime()), sides.c_str());
        }
        if (!battle->IsBattleOver() && tick < done_tick + battle_ticks) return false;
        SDL_SetWindowSize(f.engine.GetWindow(), WINDOW_WIDTH, WINDOW_HEIGHT);
        if (!battle->IsBattleOver()) {
            std::printf("E2E INFO: \"1v1\" still undecided after %llu ticks of battle; leaving it from the debug menu\n",
                        static_cast<unsigned long long>(battle_ticks));
            undecided = true;
            return true;
        }
        run.Check(battle->GetServer().TestFlags(SIM_PAUSED), "the decision pauses the battle");
        return true;
    });

    // --- Only when the 1v1 took too long: a battle that is decided at once --------------------------------
    run.AddStep("an undecided battle is left with the debug menu's \"Exit\"", 200, [&](Scenario::Frame& f) {
        if (!undecided) return true;
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        battle->ExitBattle();
        return true;
    });

    run.AddStep("a battle without armies is won at once", 300, [&](Scenario::Frame& f) {
        if (!undecided) return true;
        if (f.top == menu) {
            if (f.frame == 0) run.Check(MenuMusicPlaying(f.engine, *menu), "the menu music restarts");
            // "Delete army" on the open tab, one army per frame, then "Start simulation".
            if (!menu->GetArmies().empty()) {
                menu->DeleteSelectedArmy();
                return false;
            }
            run.Check(menu->StartBattle(), "\"Start simulation\" starts a battle with no armies");
            return false;
        }
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        if (battle_frame++ == 0) {
            PointAtField(f.engine);
            PushWheel(ZOOM_IN_NOTCHES);
        }
        if (!battle->IsBattleOver()) return false;
        run.Check(battle->IsVictory(), "no armies: a victory");
        run.Check(battle->GetServer().TestFlags(SIM_PAUSED), "the decision pauses the battle");
        return true;
    });

    run.AddStep("results, then \"Exit\"", 200, [&](Scenario::Frame& f) {
        auto* battle = dynamic_cast<FieldSimClient*>(f.top);
        if (!run.Check(battle != nullptr, "the battle screen is on top")) return false;
        // The results window is drawn from the frame after the decision; the window is back to its size
        // a frame or two later.
        if (f.frame < 4) return false;
        if (f.frame == 4) {
            run.Check(f.engine.GetWidth() == WINDOW_WIDTH && f.engine.GetHeight() == WINDOW_HEIGHT,
                      "the window is back to its size for the results");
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
        army_count = menu->GetArmies().size();
        run.Check(undecided ? army_count == 0 : army_count == 2 && !menu->GetArmies()[0].m_ai,
                  "the army list stays the menu's");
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
            // The header is the line after "Exit"; the column scan is the fallback.
            const ImGuiWindow* w = ImGui::FindWindowByName("Menu");
            const float line = ImGui::GetFrameHeightWithSpacing();
            std::vector<ImVec2> points{ImVec2(w->Pos.x + w->Size.x * 0.3f, w->DC.CursorStartPos.y + line + line * 0.5f)};
            for (const ImVec2& p : ColumnOf("Menu", 0.3f)) points.push_back(p);
            click = GuiClick(f.engine.GetWindow(), WindowItemId("Menu", "Map Procedural Builder"), points,
                             "the \"Map Procedural Builder\" header");
            return false;
        }
        if (tool_phase == 0) {
            if (!click.Step()) return !run.Check(!click.Failed(), "found " + click.What());
            run.Check(tool->GetBuildCount() == 1, "opening the editor does not rebuild the map");
            // The "+" of "Perlin seed" sits at the right end of its item width.
            const ImGuiWindow* w = ImGui::FindWindowByName("Menu");
            const float x = w->DC.CursorStartPos.x + w->ItemWidthDefault - ImGui::GetFrameHeight() * 0.5f;
            // Ten lines and a separator below the first one; the column scan is the fallback.
            const float line = ImGui::GetFrameHeightWithSpacing();
            const float guess = w->DC.CursorStartPos.y + 10.0f * line + ImGui::GetStyle().ItemSpacing.y +
                                ImGui::GetFrameHeight() * 0.5f;
            std::vector<ImVec2> points{ImVec2(x, guess)};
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
        run.Check(menu->GetArmies().size() == army_count, "the tool leaves the army list alone");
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
