// The battle screen driven by the real engine loop in a window: built from the shipped module, stepped
// frame by frame. The "PlayerInput" suite plays it as a person does, through the X server's pointer and
// keyboard (support/RealInput.h); the others call the bodies of its buttons between frames or push SDL
// events into its event loop.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Module/ModuleFixture.h"
#include "Simulation/FieldSim/Client/DebugMenu.h"
#include "Simulation/FieldSim/Client/DivisionDeckWindow.h"
#include "Simulation/FieldSim/Client/DragArrow.h"
#include "Simulation/FieldSim/Client/MinimapLayout.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/BattlePixels.h"
#include "support/GuiReadback.h"
#include "support/HaveDisplay.h"
#include "support/InputScript.h"
#include "support/RealInput.h"

namespace {

constexpr const char* FOREST_MAP = "Maps/Procedural/Forest.json";
// A stuck script ends the battle instead of hanging, once it has had both FRAME_CAP frames and
// CAP_TIME: the world's ticks wait for time, and a small window drawn on an idle machine runs through
// 200 frames in a second and a half, before an order has come to its tick.
constexpr int FRAME_CAP = 200;
constexpr std::chrono::seconds CAP_TIME{60};

// Drawn in the frame that just ended.
bool WindowShown(const char* title) {
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    return window != nullptr && window->Active;
}

// A key event, as the next frame's event loop reads it.
void PushKey(Uint32 type, SDL_Scancode key) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

using Script = std::function<void(Engine&, FieldSimClient&, int frame)>;

// Runs a battle screen as the engine's only activity until the script (or the frame cap) exits it.
// `armies` name division records of the shipped module, one list per army. A window size other than
// (0, 0) replaces the engine's: smaller windows draw faster in software. With a `layout` file, the GUI
// reads its window layout from there as it starts and saves it there as it ends, as the game does with
// imgui.ini; without one it remembers nothing.
void RunBattle(const std::vector<std::vector<std::string>>& armies, const Script& script, glm::ivec2 window = {0, 0},
               const char* layout = nullptr) {
    Module module;
    Engine engine("Quillmarch", 1900, 1000);
    engine.Run(
        [&](Engine& e) -> IActivity* {
            ImGui::GetIO().IniFilename = layout;
            if (window.x > 0) {
                SDL_SetWindowSize(e.GetWindow(), window.x, window.y);
                e.UpdateViewport();
            }
            if (const auto error = module.Load("Modules/Vanilla", e.GetAudio())) {
                ADD_FAILURE() << *error;
                return nullptr;
            }
            std::vector<ArmyBuilder> builders(armies.size());
            for (std::size_t i = 0; i < armies.size(); ++i)
                for (const std::string& key : armies[i]) builders[i].AddDivision(key, 1);
            if (!builders.empty()) builders[0].SetAI(false);  // the player commands army 0, as from the menu
            // The shipped forest, smaller and sparser: the scene is drawn in software every frame.
            MapProceduralBuilder map = module.GetProceduralMaps().at(FOREST_MAP);
            map.SetSize(400, 400);
            map.SetDecorationTileCnt(2000);
            map.SetDecorationObjectCnt(1000);
            map.SetObstacleCnt(300);
            return new FieldSimClient(e, module, builders, map);
        },
        [&, frame = 0, start = std::chrono::steady_clock::now()](Engine& e, IActivity* top) mutable {
            auto* client = dynamic_cast<FieldSimClient*>(top);
            ASSERT_NE(client, nullptr);
            script(e, *client, frame);
            if (++frame >= FRAME_CAP && std::chrono::steady_clock::now() - start >= CAP_TIME) {
                ADD_FAILURE() << "script did not finish";
                client->ExitBattle();
            }
        });
}

// --- Set-up -----------------------------------------------------------------------------------------

TEST(FieldSimClient, StartsInDeploymentWithTheDeckMusicAndAmbience) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    bool checked = false;
    RunBattle({{"Divisions/knight.json", "Divisions/human_archers.json"}, {"Divisions/orc_champion.json"}},
              [&](Engine& e, FieldSimClient& client, int frame) {
                  if (frame != 0) return;
                  checked = true;
                  client.ExitBattle();
                  const FieldSimServer& server = client.GetServer();
                  EXPECT_EQ(server.GetRegistry().storage<Division>().size(), 3u) << log.Text();
                  EXPECT_TRUE(server.TestFlags(SIM_DEPLOYMENT));
                  EXPECT_FALSE(server.TestFlags(SIM_PAUSED));
                  EXPECT_TRUE(client.IsDeploying());
                  EXPECT_TRUE(WindowShown("Deployment stage"));
                  EXPECT_TRUE(WindowShown("Debug Menu"));
                  EXPECT_TRUE(WindowShown("Division deck"));
                  EXPECT_TRUE(WindowShown("Canvas"));
                  EXPECT_FALSE(WindowShown("Battle Results"));

                  // One card per division of the player's army, in the world's order (last created first).
                  ASSERT_EQ(client.GetDeck().size(), 2u);
                  const std::vector<ecs::entity> team0 = server.GetTeamDivisions(0);
                  std::vector<std::string> names;
                  for (std::size_t i = 0; i < team0.size(); ++i) {
                      EXPECT_EQ(client.GetDeck()[i].division, team0[i]);
                      EXPECT_NE(client.GetDeck()[i].texture, 0u);
                      EXPECT_LT(client.GetDeck()[i].uv0.x, client.GetDeck()[i].uv1.x);
                      names.push_back(client.GetDeck()[i].name);
                  }
                  EXPECT_NE(std::find(names.begin(), names.end(), "Knights"), names.end());
                  EXPECT_NE(std::find(names.begin(), names.end(), "Archers"), names.end());

                  // The camera opens on the player's zone, one zoom step in.
                  const Rect zone = server.GetDeploymentZones().at(0);
                  EXPECT_NEAR(client.GetCamera().GetCenter().x, zone.Center().x, 0.01f);
                  EXPECT_NEAR(client.GetCamera().GetCenter().y, zone.Center().y, 0.01f);
                  EXPECT_LT(client.GetCamera().GetViewSize().x, static_cast<float>(e.GetWidth()));

                  // Battle music and ambience at the volume of the opening view.
                  ASSERT_TRUE(client.GetAmbience().has_value());
                  ASSERT_TRUE(client.GetVictoryTrack().has_value());
                  ASSERT_TRUE(client.GetDefeatTrack().has_value());
                  const AudioFSMContext& fsm = e.GetAudio().GetFSM().GetContext();
                  EXPECT_EQ(fsm.playlist.m_tracks, client.GetPlaylist().m_tracks);
                  EXPECT_EQ(client.GetPlaylist().m_tracks.size(), 2u);
                  EXPECT_EQ(fsm.ambience_id, static_cast<i32>(*client.GetAmbience()));
              });
    EXPECT_TRUE(checked);
    EXPECT_EQ(log.Text().find("CLIENT WARN"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("ENGINE INFO: Terminating\n"), std::string::npos);
}

// The windows open where none covers another and all of each shows, from the first frame on: on the
// game's own window with a deck of two rows, and on a window of 960 x 540, the smallest the game is
// played in, with one card and the minimap beside it, and with the "1v1"'s 22 cards in two rows of
// twelve, where no minimap fits. Also on the game's own window with a layout saved on a smaller screen,
// where the Debug Menu stood where "Done" stands on the larger one: by an earlier run of a battle, and
// as a 1024 x 768 screen saved it before the Debug Menu opened wider.
TEST(FieldSimClient, TheWindowsOpenWithoutCoveringOneAnother) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        std::vector<std::string> mine;
        glm::ivec2 window;  // (0, 0): the game's own size
        const char* const* titles;
        std::size_t windows;
        std::optional<glm::ivec2> saved_on;  // the window of an earlier run whose battle saved the layout
        const char* saved = "";              // else the saved layout, as the GUI writes it
    };
    const char* all[] = {"Deployment stage", DEBUG_MENU_TITLE, "Division deck", MINIMAP_TITLE};
    const std::vector<std::string> two_knights(2, "Divisions/knight.json");
    const Case cases[] = {
        {"the game's own window, two rows of cards", std::vector<std::string>(16, "Divisions/knight.json"), {0, 0}, all, 4, std::nullopt},
        {"960 x 540, one card and the minimap", {"Divisions/knight.json"}, {960, 540}, all, 4, std::nullopt},
        {"960 x 540, two rows of twelve cards", std::vector<std::string>(22, "Divisions/goblin.json"), {960, 540}, all, 3, std::nullopt},
        // 95% of a 1280 x 1024 screen, as the game sizes its window.
        {"the game's own window, with the layout a battle saved on a 1280 x 1024 screen", two_knights, {0, 0}, all, 4, glm::ivec2(1216, 972)},
        {"the game's own window, with the Debug Menu saved on a 1024 x 768 screen", two_knights, {0, 0}, all, 4, std::nullopt,
         "[Window][Debug Menu]\nPos=554,8\nSize=409,460\nCollapsed=0\n\n"},
    };
#if defined(__SANITIZE_THREAD__)
    // A saved layout is read and applied on the main thread alone: the thread sanitizer's stage plays
    // only the cases without one (the two with one took the test there past three minutes on a busy
    // machine).
    const std::span<const Case> played = std::span(cases).first(3);
#else
    const std::span<const Case> played = cases;
#endif
    for (const Case& c : played) {
        mtest::ScratchModuleDir dir;
        const std::string layout = (dir.Path() / "imgui.ini").string();
        if (*c.saved) std::ofstream(layout) << c.saved;
        if (c.saved_on) {
            RunBattle({c.mine, {"Divisions/orc_champion.json"}}, [](Engine&, FieldSimClient& client, int frame) { if (frame >= 2) client.ExitBattle(); },
                      *c.saved_on, layout.c_str());
            std::ifstream saved(layout);
            const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
            ASSERT_NE(text.find(std::string("[Window][") + DEBUG_MENU_TITLE + "]"), std::string::npos) << c.name << ": the earlier run saved\n" << text;
        }
        bool checked = false;
        RunBattle({c.mine, {"Divisions/orc_champion.json"}}, [&](Engine& e, FieldSimClient& client, int frame) {
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            if (frame == 0 && c.window.x > 0) {
                ASSERT_TRUE(display.x == static_cast<float>(c.window.x) && display.y == static_cast<float>(c.window.y))
                    << c.name << ": the first frame was drawn on " << display.x << " x " << display.y;
            }
            // The GUI sizes new windows in their first frames and shows some only from their second:
            // those shown so far cover none of the others, and by the third frame all are shown.
            std::vector<std::size_t> shown;
            std::vector<ImRect> rects;
            for (std::size_t i = 0; i < c.windows; ++i) {
                const ImGuiWindow* window = ImGui::FindWindowByName(c.titles[i]);
                const bool is_shown = window != nullptr && window->Active && !window->Hidden;
                if (frame >= 2) {
                    EXPECT_TRUE(is_shown) << c.name << ": " << c.titles[i];
                }
                if (!is_shown) continue;
                shown.push_back(i);
                rects.push_back(window->Rect());
                EXPECT_TRUE(ImRect(ImVec2(0, 0), display).Contains(rects.back())) << c.name << ": " << c.titles[i] << " shows whole";
            }
            for (std::size_t i = 0; i < rects.size(); ++i)
                for (std::size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(rects[i].Overlaps(rects[j]))
                        << c.name << ", frame " << frame << ": " << c.titles[shown[i]] << " (" << rects[i].Min.x << ", " << rects[i].Min.y << ") - ("
                        << rects[i].Max.x << ", " << rects[i].Max.y << ") and " << c.titles[shown[j]] << " (" << rects[j].Min.x << ", "
                        << rects[j].Min.y << ") - (" << rects[j].Max.x << ", " << rects[j].Max.y << ") on a " << e.GetWidth() << " x "
                        << e.GetHeight() << " window";
            if (frame < 2) return;
            checked = true;
            client.ExitBattle();
            if (c.windows < 4) {
                EXPECT_FALSE(WindowShown(MINIMAP_TITLE)) << c.name << ": no room for the minimap";
            }
        }, c.window, c.saved_on || *c.saved ? layout.c_str() : nullptr);
        EXPECT_TRUE(checked) << c.name;
    }
}

// --- Battle end -------------------------------------------------------------------------------------

// A world in which the player's army (team 0) has lost its only division.
struct DefeatedPlayer {
    SimTestWorld w;
    DefeatedPlayer() {
        const ecs::entity division = divtest::MakeDivision(w.reg, {.agents = 2});
        for (ecs::entity agent : w.reg.get<Division>(division).GetAgents()) divtest::Kill(w.reg, agent);
        w.reg.get<Division>(division).UpdateStats(w.reg);
        const ecs::entity army = w.reg.create();
        SimContext ctx = w.Context();
        w.reg.emplace<Army>(army, std::vector<ecs::entity>{division}, Segment{}, glm::vec2(0.0f), 0).UpdateAlive(ctx);
    }
};

// The outcome's track over the battle's music and ambience, each of the three sounds a module may
// lack warned about at the start; the music stops all the same.
TEST(FieldSimClient, TheOutcomePlaysItsTrackAndMissingBattleSoundsAreWarned) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        const char* missing;  // under /field_battle in the activity sounds, "" for none
        bool victory;
        const char* warning;
    };
    const Case cases[] = {
        {"defeat", "", false, ""},
        {"victory", "", true, ""},
        {"defeat without its track", "/event_tracks/defeat_track", false, "CLIENT WARN: Could not find event sound: defeat_track\n"},
        {"victory without its track", "/event_tracks/victory_track", true, "CLIENT WARN: Could not find event sound: victory_track\n"},
        {"no ambience", "/ambience_sounds/default", true, "CLIENT WARN: Could not find ambience sound: default\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mtest::ModuleFiles files = mtest::ValidModule();
        // The outcome's tracks outlast the frame they are checked in, however slow (the fixture's 50 ms
        // tones can end within one frame under a sanitizer, and their state with them).
        files.files["Audio/horn.wav"] = mtest::WavBytes(330.0f, 48000 * 5);
        files.files["Audio/battle.wav"] = mtest::WavBytes(550.0f, 48000 * 5);
        if (*c.missing) files.Erase("Audio/activity_sounds.json", std::string("/field_battle") + c.missing);
        mtest::ScratchModuleDir dir;
        files.Write(dir.Path());
        LogCapture log;
        Module module;
        Engine engine("Quillmarch", 1900, 1000);
        bool checked = false;
        engine.Run(
            [&](Engine& e) -> IActivity* {
                ImGui::GetIO().IniFilename = nullptr;
                if (const auto error = module.Load(dir.Path(), e.GetAudio())) {
                    ADD_FAILURE() << *error;
                    return nullptr;
                }
                // Two armies that stand in deployment: the world itself decides nothing.
                std::vector<ArmyBuilder> armies(2);
                for (ArmyBuilder& army : armies) army.AddDivision("Divisions/soldiers.json", 1);
                armies[0].SetAI(false);
                return new FieldSimClient(e, module, armies, module.GetProceduralMaps().at(FOREST_MAP));
            },
            [&, frame = 0](Engine& e, IActivity* top) mutable {
                auto* client = dynamic_cast<FieldSimClient*>(top);
                ASSERT_NE(client, nullptr);
                const AudioFSM& fsm = e.GetAudio().GetFSM();
                const ActivitySounds& sounds = module.GetActivitySounds().at("field_battle");
                if (frame++ == 0) {
                    EXPECT_EQ(client->GetAmbience().has_value(), sounds.ambience_sounds.contains("default"));
                    EXPECT_EQ(fsm.GetContext().ambience_id, client->GetAmbience() ? static_cast<i32>(*client->GetAmbience()) : -1);
                    if (c.victory) {
                        client->CheckBattleEnd(SimTestWorld().reg);  // no armies left at all
                    } else {
                        client->CheckBattleEnd(DefeatedPlayer().w.reg);
                    }
                    ASSERT_TRUE(client->IsBattleOver());
                    EXPECT_EQ(client->IsVictory(), c.victory);
                    return;
                }
                // The results were drawn in this frame.
                checked = true;
                const auto track = sounds.event_tracks.find(c.victory ? "victory_track" : "defeat_track");
                if (track != sounds.event_tracks.end()) {
                    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_TRACK);
                    EXPECT_EQ(fsm.GetTrack(), track->second);
                } else {
                    EXPECT_NE(fsm.GetState(), StateTag::PLAYING_TRACK);
                }
                EXPECT_TRUE(fsm.GetContext().playlist.m_tracks.empty());
                client->ExitBattle();
            });
        EXPECT_TRUE(checked);
        if (*c.warning) EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
        else EXPECT_FALSE(log.Contains("CLIENT WARN")) << log.Text();
    }
}

TEST(FieldSimClient, AnEmptyBattleIsWonOnceAndContinueNeverBringsTheResultsBack) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    enum class Stage { WAIT_FOR_END, RESULTS, CONTINUED, DONE } stage = Stage::WAIT_FOR_END;
    int results_frames = 0;
    u64 tick_at_continue = 0;
    int frames_after_continue = 0;
    RunBattle({}, [&](Engine& e, FieldSimClient& client, int) {
        const FieldSimServer& server = client.GetServer();
        switch (stage) {
            case Stage::WAIT_FOR_END:
                if (!client.IsBattleOver()) {
                    EXPECT_EQ(server.GetTick(), 0u) << "decided after the first tick";
                    EXPECT_FALSE(client.IsResultsMusicPlayed());
                    return;
                }
                // Decided during deployment, after exactly one tick, and the world paused.
                EXPECT_EQ(server.GetTick(), 1u);
                EXPECT_TRUE(client.IsVictory());
                EXPECT_TRUE(server.TestFlags(SIM_PAUSED));
                EXPECT_TRUE(server.TestFlags(SIM_DEPLOYMENT));
                stage = Stage::RESULTS;
                [[fallthrough]];
            case Stage::RESULTS:
                // The results window is drawn in the frame the battle was decided (hooks run in Update).
                EXPECT_TRUE(WindowShown("Battle Results"));
                EXPECT_TRUE(client.IsResultsMusicPlayed());
                EXPECT_EQ(e.GetAudio().GetFSM().GetState(), StateTag::PLAYING_TRACK);
                EXPECT_EQ(e.GetAudio().GetFSM().GetTrack(), *client.GetVictoryTrack());
                EXPECT_TRUE(e.GetAudio().GetFSM().GetContext().playlist.m_tracks.empty());
                EXPECT_EQ(server.GetTick(), 1u) << "paused while the results are shown";
                if (++results_frames < 3) return;
                // A window that sizes itself to its content has its size from its second frame on.
                EXPECT_NE(WindowText("Battle Results").find("VICTORY!"), std::string::npos) << WindowText("Battle Results");
                EXPECT_EQ(WindowText("Battle Results").find("DEFEAT!"), std::string::npos);
                client.ContinueBattle();
                EXPECT_FALSE(server.TestFlags(SIM_PAUSED));
                tick_at_continue = server.GetTick();
                stage = Stage::CONTINUED;
                return;
            case Stage::CONTINUED:
                EXPECT_FALSE(WindowShown("Battle Results"));
                EXPECT_TRUE(client.IsBattleOver());
                EXPECT_TRUE(client.IsBattleContinued());
                EXPECT_FALSE(server.TestFlags(SIM_PAUSED)) << "nothing decides again";
                if (server.GetTick() < tick_at_continue + 3) return;
                if (++frames_after_continue < 2) return;
                client.ExitBattle();
                stage = Stage::DONE;
                return;
            case Stage::DONE:
                ADD_FAILURE() << "a frame ran after Exit";
                return;
        }
    });
    EXPECT_EQ(stage, Stage::DONE);
}

TEST(FieldSimClient, TheQuitEventEndsTheFrameBeforeAnyWindow) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    int frames = 0;
    RunBattle({}, [&](Engine&, FieldSimClient& client, int frame) {
        frames = frame + 1;
        if (frame == 0) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return;
        }
        // The battle is over, yet neither the results nor any other window was drawn.
        EXPECT_TRUE(client.IsBattleOver());
        for (const char* title : {"Battle Results", "Debug Menu", "Deployment stage"}) EXPECT_FALSE(WindowShown(title)) << title;
    });
    EXPECT_EQ(frames, 2) << "the loop ends after the frame that read the quit event";
    EXPECT_NE(log.Text().find("ENGINE INFO: Terminating\n"), std::string::npos);
}

// --- Debug controls ---------------------------------------------------------------------------------

TEST(FieldSimClient, F12TogglesTheDebugMenuWhenReleasedAndDoneStartsTheBattle) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    int step = 0;
    RunBattle({{"Divisions/knight.json"}, {"Divisions/orc_champion.json"}}, [&](Engine&, FieldSimClient& client, int) {
        const FieldSimServer& server = client.GetServer();
        switch (step++) {
            case 0:  // F12 goes down: nothing yet
                EXPECT_TRUE(client.IsDebugMenuShown());
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
                return;
            case 1:  // the press was read in this frame; it comes up
                EXPECT_TRUE(client.IsDebugMenuShown()) << "F12 acts when it is let go, not when pressed";
                PushKey(SDL_KEYUP, SDL_SCANCODE_F12);
                return;
            case 2:  // the release was read in this frame, after the menu was drawn
                EXPECT_FALSE(client.IsDebugMenuShown());
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
                PushKey(SDL_KEYUP, SDL_SCANCODE_F12);
                return;
            case 3:
                EXPECT_FALSE(WindowShown("Debug Menu"));
                EXPECT_TRUE(client.IsDebugMenuShown());
                client.FinishDeployment();
                EXPECT_FALSE(client.IsDeploying());
                EXPECT_FALSE(server.TestFlags(SIM_DEPLOYMENT));
                return;
            default:
                EXPECT_FALSE(WindowShown("Deployment stage"));
                if (server.GetTick() < 2) {
                    --step;
                    return;
                }
                // A few battle ticks with every hook.
                EXPECT_EQ(client.GetStatsSamples().Size(), static_cast<i32>(server.GetTick()));
                EXPECT_EQ(client.GetStatsSamples().Newest().tick, server.GetTick() - 1);
                EXPECT_TRUE(server.GetSoundCommands().empty()) << "every tick's sounds were handed on";
                EXPECT_EQ(client.GetMarkers().size(), 2u);
                EXPECT_GT(client.GetFrameSamples().Size(), 0);
                client.ExitBattle();
                return;
        }
    });
    EXPECT_EQ(step, 5);
}

// --- Played through the X server ------------------------------------------------------------------------

// The small battle played with the real pointer and keyboard: `play` fills the script in the first
// frame (the window is up by then) and checks between its actions; the battle exits once the script
// has played or failed.
using Play = std::function<void(FieldSimClient&, InputScript&)>;

void PlayBattle(const Play& play, PointerMoves moves = PointerMoves::TEST_EXTENSION) {
    std::unique_ptr<RealInput> input;
    std::unique_ptr<InputScript> script;
    const auto fail = [](const std::string& what) { ADD_FAILURE() << what; };
    RunBattle(
        {{"Divisions/knight.json"}, {"Divisions/orc_champion.json"}},
        [&](Engine& e, FieldSimClient& client, int frame) {
            if (frame == 0) {
                input = std::make_unique<RealInput>(e.GetWindow(), fail, moves);
                input->Focus();
                script = std::make_unique<InputScript>(*input, fail);
                play(client, *script);
            }
            if (script->Step()) client.ExitBattle();
        },
        {960, 540});
    EXPECT_TRUE(script != nullptr && script->Done() && !script->Failed());
}

// Where the battle screen shows a world point; none where a window covers it.
std::optional<glm::vec2> UncoveredFieldPixel(const FieldSimClient& client, glm::vec2 world) {
    const glm::vec2 p = FieldPixel(client, world);
    if (UnderGuiWindow(p)) return std::nullopt;
    return p;
}

// F12, then frames until the debug menu is shown (or put away) and drawn so: on this small window it
// covers part of the field.
InputScript& ShowDebugMenu(InputScript& script, const FieldSimClient& client, bool shown) {
    return script.Tap(SDL_SCANCODE_F12)
        .Until([&client, shown] { return client.IsDebugMenuShown() == shown; }, 4, shown ? "F12 shows the debug menu" : "F12 hides the debug menu")
        .Wait(1);
}

// The player's first division as the battle opens, and the half side of a box around all of it.
struct BoxedDivision {
    ecs::entity id = ecs::null;
    glm::vec2 centre{0.0f, 0.0f};
    float box_half = 0.0f;
};

BoxedDivision PlayersFirstDivision(const FieldSimClient& client) {
    const FieldSimServer& server = client.GetServer();
    const ecs::entity id = server.GetTeamDivisions(0).at(0);
    const Division& d = server.GetRegistry().get<Division>(id);
    return {id, d.GetCenterOfMass(), std::max(d.GetFormation().GetWidth(), d.GetFormation().GetDepth()) + 2.0f};
}

// The enemy division, out of view as the battle opens, brought to the middle of the view by a click on
// the minimap.
InputScript& BringIntoView(InputScript& script, const FieldSimClient& client, ecs::entity enemy) {
    return script.ClickGui(
        [&client, enemy]() -> std::optional<glm::vec2> {
            return MinimapPixel(client, client.GetServer().GetRegistry().get<Division>(enemy).GetCenterOfMass());
        },
        MINIMAP_TITLE, "the enemy on the minimap");
}

// The pointer on a soldier of the enemy division, until "Attack!" shows there.
InputScript& PointAtEnemy(InputScript& script, const FieldSimClient& client, ecs::entity enemy) {
    return script
        .Move(
            [&client, enemy]() -> std::optional<glm::vec2> {
                const ecs::registry& reg = client.GetServer().GetRegistry();
                const component::position& p = reg.get<component::position>(reg.get<Division>(enemy).GetAgents().at(0));
                return UncoveredFieldPixel(client, {p.x, p.y});
            },
            "an enemy soldier")
        .Until([] { return TooltipText() == "Attack!"; }, 6, "the \"Attack!\" tooltip over the enemy");
}

TEST(FieldSimClientPlayerInput, DebugMenuPausesStepsAndFastForwards) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    u64 tick = 0;
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const FieldSimServer& server = client.GetServer();
        // Even on this small window the debug menu opens clear of "Done".
        script.ClickLabel("Deployment stage", "Done")
            .Do([&] { EXPECT_FALSE(server.TestFlags(SIM_DEPLOYMENT)); })
            .ClickLabel("Debug Menu", "Pause")
            .Do([&] {
                EXPECT_TRUE(server.TestFlags(SIM_PAUSED));
                tick = server.GetTick();
            })
            .Wait(3)
            .Do([&] { EXPECT_EQ(server.GetTick(), tick) << "paused: no tick however many frames pass"; })
            .ClickLabel("Debug Menu", "Tick")
            .Wait(2)
            .Do([&] {
                EXPECT_EQ(server.GetTick(), tick + 1) << "one tick, and only one";
                EXPECT_FALSE(server.TestFlags(SIM_STEP_ONCE));
                EXPECT_TRUE(server.TestFlags(SIM_PAUSED));
            })
            .ClickLabel("Debug Menu", "Unpause")
            .ClickLabel("Debug Menu", "Fast forward >>>")
            .Do([&] {
                EXPECT_FALSE(server.TestFlags(SIM_PAUSED));
                EXPECT_TRUE(server.TestFlags(SIM_FAST_FORWARD));
                EXPECT_TRUE(client.IsFastForward());
                tick = server.GetTick();
            })
            .Wait(1)
            .Do([&] { EXPECT_EQ(server.GetTick(), tick + 1) << "fast forward: a tick every frame"; });
    });
}

// --- Selection and orders through the pointer -------------------------------------------------------

// Where a division's re-form along `arrow` puts its front: the arrow cut to the division's limits and
// shared out as an order shares it.
Segment ExpectedFront(const Division& division, ecs::entity id, const Segment& drawn) {
    const std::vector<Formation> formations{division.GetFormation()};
    const Segment arrow = ClampArrowLength(drawn, ArrowLimitsFor(formations).min_length, ArrowLimitsFor(formations).max_length);
    const auto fronts = PackDivisions(arrow, std::vector<Division>{division}, std::vector<ecs::entity>{id});
    return fronts.at(0).second;
}

void ExpectFront(const Division& division, const Segment& expected) {
    const Segment& front = division.GetFormation().GetSegment();
    EXPECT_NEAR(front.a.x, expected.a.x, 0.01f);
    EXPECT_NEAR(front.a.y, expected.a.y, 0.01f);
    EXPECT_GT(glm::dot(front.Direction(), expected.Direction()), 0.999f);
}

// The queued orders of one kind for one division.
template <class Command>
std::vector<std::pair<u64, Command>> Queued(const FieldSimServer& server, ecs::entity division) {
    std::vector<std::pair<u64, Command>> out;
    for (const SimCommandEntry& e : server.GetCommandQueue())
        if (const auto* c = std::get_if<Command>(&e.command); c != nullptr && c->id == division) out.emplace_back(e.exec_tick, *c);
    return out;
}

// A press of `button` at `from`, dragged to `to` and held until the screen counts the drag, then let go;
// `after` (when given) is checked every frame from the release until it holds. Both points must show
// the field when the pointer gets there.
void Drag(InputScript& script, const FieldSimClient& client, Uint8 button, glm::vec2 from, glm::vec2 to,
          std::function<bool()> after = nullptr) {
    const auto at = [](glm::vec2 p) { return [p]() -> std::optional<glm::vec2> { return p; }; };
    script.MoveOnField(at(from), "the start of the drag")
        .Wait(InputScript::GUI_LATENCY)
        .Press(button)
        .Wait(InputScript::GUI_LATENCY)
        .MoveOnField(at(to), "the end of the drag")
        .Wait(InputScript::GUI_LATENCY);
    // The screen counts a right drag once the button has been held a tenth of a second.
    if (button == SDL_BUTTON_RIGHT)
        script.UntilWithin([&client] { return client.GetOrders().GetArrow().IsRunning(); }, 30, std::chrono::seconds(5),
                           "the drawn front shows its preview");
    script.Release(button);
    if (after) script.Until(std::move(after), 60, "the frames after the release");
    else script.Wait(InputScript::GUI_LATENCY);
}

// A world segment moved onto whole window pixels, as a pointer can only point at those.
Segment OnPixels(const Camera& camera, const Segment& s) {
    const glm::vec2 a = glm::round(camera.WorldToScreen(s.a));
    const glm::vec2 b = glm::round(camera.WorldToScreen(s.b));
    return Segment(camera.ScreenToWorld(static_cast<i64>(a.x), static_cast<i64>(a.y)), camera.ScreenToWorld(static_cast<i64>(b.x), static_cast<i64>(b.y)));
}

TEST(FieldSimClientPlayerInput, LeftBoxSelectsRightDragReformsRightClickAttacks) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    ecs::entity mine = ecs::null;
    ecs::entity enemy = ecs::null;
    Segment drawn;
    Segment expected;
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const FieldSimServer& server = client.GetServer();
        const ecs::registry& reg = server.GetRegistry();
        const Camera& camera = client.GetCamera();
        const auto [division, c, box_half] = PlayersFirstDivision(client);
        mine = division;
        enemy = server.GetTeamDivisions(1).at(0);
        // Where the field shows a world point; the drags check that no window covers it once there.
        const auto pixel = [&client](glm::vec2 world) { return FieldPixel(client, world); };
        ShowDebugMenu(script, client, false);
        // A left-button box from one corner of the player's division to the other.
        auto selected_at = std::make_shared<std::optional<u64>>();  // the tick when the selection was seen
        Drag(script, client, SDL_BUTTON_LEFT, pixel(c - glm::vec2(box_half)), pixel(c + glm::vec2(box_half)), [&, selected_at] {
            // The selection is copied before the rings are placed from the copy: the first tick after
            // the selection already puts a ring under every soldier of it.
            const bool ticked = *selected_at && server.GetTick() > **selected_at;
            if (ticked) {
                EXPECT_EQ(client.GetSelectedPositions().size(), static_cast<std::size_t>(reg.get<Division>(mine).GetAliveCount()));
            }
            if (!*selected_at && !client.GetSelectedDivisions().empty()) *selected_at = server.GetTick();
            return ticked;
        });
        script.Do([&] {
            EXPECT_EQ(client.GetSelectedDivisions(), std::vector<ecs::entity>{mine}) << "the left button selects";
            ASSERT_EQ(client.GetDeck().size(), 1u);
            EXPECT_TRUE(client.GetDeck()[0].selected);
            EXPECT_TRUE(server.GetCommandQueue().empty()) << "the left button gives no orders";
        });
        // During deployment a right-button front re-forms the division at once.
        drawn = OnPixels(camera, Segment(c + glm::vec2(-6.0f, 30.0f), c + glm::vec2(6.0f, 30.0f)));
        script.Do([&] { expected = ExpectedFront(reg.get<Division>(mine), mine, drawn); });
        Drag(script, client, SDL_BUTTON_RIGHT, pixel(drawn.a), pixel(drawn.b));
        script.Do([&] {
            ExpectFront(reg.get<Division>(mine), expected);
            EXPECT_EQ(client.GetSelectedDivisions(), std::vector<ecs::entity>{mine}) << "the right button leaves the selection";
            EXPECT_TRUE(Queued<SimCommandDivisionReform>(server, mine).empty());
            EXPECT_EQ(log.Text().find("Unable to instant reform"), std::string::npos);
            // Ticks have run since the selection: a green ring under every soldier of it.
            EXPECT_EQ(client.GetSelectedPositions().size(), static_cast<std::size_t>(reg.get<Division>(mine).GetAliveCount()));
        });
        // In battle the same drag becomes an order, stamped 15 ticks ahead.
        script.ClickLabel("Deployment stage", "Done");
        const Segment later = OnPixels(camera, Segment(drawn.a + glm::vec2(0.0f, 20.0f), drawn.b + glm::vec2(0.0f, 20.0f)));
        Drag(script, client, SDL_BUTTON_RIGHT, pixel(later.a), pixel(later.b));
        auto exec_tick = std::make_shared<u64>(0);
        script.Do([&, exec_tick, later] {
            expected = ExpectedFront(reg.get<Division>(mine), mine, later);
            const auto reforms = Queued<SimCommandDivisionReform>(server, mine);
            ASSERT_EQ(reforms.size(), 1u);
            *exec_tick = reforms[0].first;
            EXPECT_GE(*exec_tick, server.GetTick() + 14);
            EXPECT_LE(*exec_tick, server.GetTick() + 15);
        });
        script.UntilWithin([&server, exec_tick] { return server.GetTick() > *exec_tick; }, 200, std::chrono::seconds(10), "the re-form's tick comes")
            .Do([&] {
            EXPECT_TRUE(Queued<SimCommandDivisionReform>(server, mine).empty());
            ExpectFront(reg.get<Division>(mine), expected);
        });
        // The enemy stands out of view: a click on the minimap brings it to the middle of the screen, and a
        // right click (no drag) on one of its soldiers, with "Attack!" under the pointer, attacks it.
        BringIntoView(script, client, enemy).Do([&] {
            EXPECT_LT(glm::distance(camera.GetCenter(), reg.get<Division>(enemy).GetCenterOfMass()), 8.0f)
                << "the minimap click centres the view on the enemy";
        });
        PointAtEnemy(script, client, enemy)
            .TapButton(SDL_BUTTON_RIGHT)
            .Wait(InputScript::GUI_LATENCY + 1)
            .Do([&] {
                const auto attacks = Queued<SimCommandDivisionAttack>(server, mine);
                ASSERT_EQ(attacks.size(), 1u);
                EXPECT_EQ(attacks[0].second.target, enemy);
                EXPECT_TRUE(Queued<SimCommandDivisionReform>(server, mine).empty()) << "a click is never a re-form";
            });
    });
}

// At a low frame rate the pointer moves on between a press and the frame that reads it. Here each press
// and the move that follows it reach the X server within one frame hook, so the game reads them in one
// poll, with the pointer already away from the press: the box, the front and the click start where the
// button went down all the same.
TEST(FieldSimClientPlayerInput, ABoxAFrontAndAClickStartWhereTheButtonWentDown) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    ecs::entity mine = ecs::null;
    ecs::entity enemy = ecs::null;
    Segment drawn;
    Segment expected;
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const FieldSimServer& server = client.GetServer();
        const ecs::registry& reg = server.GetRegistry();
        const Camera& camera = client.GetCamera();
        const auto [division, c, box_half] = PlayersFirstDivision(client);
        mine = division;
        enemy = server.GetTeamDivisions(1).at(0);
        const auto at = [&client](glm::vec2 world) { return [&client, world]() -> std::optional<glm::vec2> { return FieldPixel(client, world); }; };
        const auto near = [](glm::vec2 a, glm::vec2 b) { return glm::distance(a, b) < 0.5f; };
        ShowDebugMenu(script, client, false);

        // The box: pressed at one corner of the division, the pointer at the other by the next frame.
        const glm::vec2 box_from = FieldPixel(client, c - glm::vec2(box_half));
        script.MoveOnField(at(c - glm::vec2(box_half)), "the box's first corner")
            .Wait(InputScript::GUI_LATENCY)
            .PressMovingOn(SDL_BUTTON_LEFT, at(c + glm::vec2(box_half)), "the box's other corner")
            .Until([&client] { return client.GetOrders().GetSelect().IsDragging(); }, 6, "the box is dragged")
            .Do([&client, box_from, near] {
                EXPECT_TRUE(near(client.GetOrders().GetSelect().GetBox().start, box_from))
                    << "the box starts at (" << client.GetOrders().GetSelect().GetBox().start.x << ", "
                    << client.GetOrders().GetSelect().GetBox().start.y << "), pressed at (" << box_from.x << ", " << box_from.y << ")";
            })
            .ReleaseSeen(SDL_BUTTON_LEFT)
            .Wait(1)
            .Do([&] { EXPECT_EQ(client.GetSelectedDivisions(), std::vector<ecs::entity>{mine}) << "the box from the press holds the division"; });

        // The front: pressed at its start, the pointer at its end by the next frame. In deployment the
        // division re-forms along it at once.
        drawn = OnPixels(camera, Segment(c + glm::vec2(-6.0f, 30.0f), c + glm::vec2(6.0f, 30.0f)));
        script.Do([&] { expected = ExpectedFront(reg.get<Division>(mine), mine, drawn); })
            .MoveOnField(at(drawn.a), "the front's start")
            .Wait(InputScript::GUI_LATENCY)
            .PressMovingOn(SDL_BUTTON_RIGHT, at(drawn.b), "the front's end")
            .UntilWithin([&client] { return client.GetOrders().GetArrow().IsRunning(); }, 30, std::chrono::seconds(5), "the drawn front shows its preview")
            .Do([&, near] {
                const Segment& arrow = client.GetOrders().GetArrow().GetArrow();
                EXPECT_TRUE(near(arrow.a, drawn.a)) << "the front starts at (" << arrow.a.x << ", " << arrow.a.y << "), pressed at ("
                                                    << drawn.a.x << ", " << drawn.a.y << ")";
            })
            .ReleaseSeen(SDL_BUTTON_RIGHT)
            .Wait(1)
            .Do([&] { ExpectFront(reg.get<Division>(mine), expected); });

        // The click: in battle, pressed on an enemy soldier and let go on open ground beside its division
        // before the next frame. The enemy is brought into view through the minimap.
        script.ClickLabel("Deployment stage", "Done");
        BringIntoView(script, client, enemy);
        PointAtEnemy(script, client, enemy)
            .PressMovingOn(
                SDL_BUTTON_RIGHT,
                [&]() -> std::optional<glm::vec2> {
                    const Formation& f = reg.get<Division>(enemy).GetFormation();
                    const float clear = f.GetWidth() + f.GetDepth() + 5.0f;
                    return FieldPixel(client, reg.get<Division>(enemy).GetCenterOfMass() + glm::vec2(0.0f, clear));
                },
                "open ground beside the enemy", true)
            .Wait(InputScript::GUI_LATENCY + 1)
            .Do([&] {
                const auto attacks = Queued<SimCommandDivisionAttack>(server, mine);
                ASSERT_EQ(attacks.size(), 1u) << "the click on the enemy attacks it";
                EXPECT_EQ(attacks[0].second.target, enemy);
            });
    });
}

// The middle button pressed at one point, the pointer at another by the frame that reads the press:
// the view follows from the point pressed, which lies under the pointer in that frame already.
TEST(FieldSimClientPlayerInput, AMiddleDragPansFromWhereTheButtonWentDown) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Pan {
        glm::vec2 grabbed{0.0f, 0.0f};  // the world point under the press, before the pan
        glm::vec2 pointer{0.0f, 0.0f};  // the pixel the pointer has got to
    };
    auto pan = std::make_shared<Pan>();
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const Camera& camera = client.GetCamera();
        const auto [mine, c, box_half] = PlayersFirstDivision(client);
        const glm::vec2 from = c + glm::vec2(0.0f, 20.0f), to = c + glm::vec2(10.0f, 25.0f);
        const auto at = [&client](glm::vec2 world) { return [&client, world]() -> std::optional<glm::vec2> { return FieldPixel(client, world); }; };
        ShowDebugMenu(script, client, false)
            .MoveOnField(at(from), "where the pan is pressed")
            .Wait(InputScript::GUI_LATENCY)
            .Do([&client, &camera, pan, from, to] {
                const glm::vec2 press = FieldPixel(client, from);
                pan->grabbed = camera.ScreenToWorld(static_cast<i64>(press.x), static_cast<i64>(press.y));
                pan->pointer = FieldPixel(client, to);
            })
            .PressMovingOn(SDL_BUTTON_MIDDLE, at(to), "where the pointer has got to")
            .UntilWithin([] { return ImGui::GetIO().MouseDown[ImGuiMouseButton_Middle]; }, 6, std::chrono::seconds(5), "the GUI has the middle button down")
            .Do([&camera, pan] {
                const glm::vec2 under = camera.ScreenToWorld(static_cast<i64>(pan->pointer.x), static_cast<i64>(pan->pointer.y));
                const float pixel = camera.GetViewSize().x / ImGui::GetIO().DisplaySize.x;
                EXPECT_LE(glm::distance(under, pan->grabbed), pixel)
                    << "under the pointer (" << under.x << ", " << under.y << "), pressed on (" << pan->grabbed.x << ", " << pan->grabbed.y << ")";
            })
            .ReleaseSeen(SDL_BUTTON_MIDDLE);
    });
}

// The rings under the selected soldiers, as the ring pass draws them: one at each living soldier of the
// selection, where it stands now.
void ExpectRingsUnderTheSoldiers(const FieldSimClient& client, ecs::entity division) {
    const ecs::registry& reg = client.GetServer().GetRegistry();
    const Division& d = reg.get<Division>(division);
    const std::vector<glm::vec3>& rings = client.GetSelectedPositions();
    ASSERT_EQ(rings.size(), static_cast<std::size_t>(d.GetAliveCount()));
    std::size_t misplaced = 0;
    std::string first;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const component::position& p = reg.get<component::position>(d.GetAgents()[i]);
        if (glm::vec2(rings[i]) == glm::vec2(p.x, p.y)) continue;
        if (misplaced++ == 0)
            first = "ring " + std::to_string(i) + " at (" + std::to_string(rings[i].x) + ", " + std::to_string(rings[i].y) + "), its soldier at (" +
                    std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }
    EXPECT_EQ(misplaced, 0u) << "of " << rings.size() << " rings; the first: " << first;
}

// "Pause" in the debug menu; `paused_at` takes the tick the world stopped at.
InputScript& PauseWithTheDebugMenu(InputScript& script, const FieldSimServer& server, std::shared_ptr<u64> paused_at) {
    return script.ClickLabel(DEBUG_MENU_TITLE, "Pause").Do([&server, paused_at] {
        ASSERT_TRUE(server.TestFlags(SIM_PAUSED));
        *paused_at = server.GetTick();
    });
}

// A front drawn 30 below the division's centre `c`, held until the division stands more than 10 away
// from there: re-formed at once, as in deployment.
void ReFormBelow(InputScript& script, const FieldSimClient& client, ecs::entity division, glm::vec2 c) {
    const auto pixel = [&client](glm::vec2 world) { return FieldPixel(client, world); };
    const Segment drawn = OnPixels(client.GetCamera(), Segment(c + glm::vec2(-6.0f, 30.0f), c + glm::vec2(6.0f, 30.0f)));
    const ecs::registry& reg = client.GetServer().GetRegistry();
    Drag(script, client, SDL_BUTTON_RIGHT, pixel(drawn.a), pixel(drawn.b),
         [&reg, division, c] { return glm::distance(reg.get<Division>(division).GetCenterOfMass(), c) > 10.0f; });
}

// Paused in deployment, a drawn front moves the selected soldiers at once, before any tick: their rings
// go with them in the same frame.
TEST(FieldSimClientPlayerInput, APausedReFormTakesTheRingsAlong) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    ecs::entity mine = ecs::null;
    auto paused_at = std::make_shared<u64>(0);
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const FieldSimServer& server = client.GetServer();
        const auto [division, c, box_half] = PlayersFirstDivision(client);
        mine = division;
        const auto pixel = [&client](glm::vec2 world) { return FieldPixel(client, world); };
        // Selected while the world runs: the next tick copies the selection and rings it.
        ShowDebugMenu(script, client, false);
        Drag(script, client, SDL_BUTTON_LEFT, pixel(c - glm::vec2(box_half)), pixel(c + glm::vec2(box_half)),
             [&client] { return !client.GetSelectedPositions().empty(); });
        script.Do([&] { ExpectRingsUnderTheSoldiers(client, mine); });
        ShowDebugMenu(script, client, true);
        PauseWithTheDebugMenu(script, server, paused_at);
        ShowDebugMenu(script, client, false);
        ReFormBelow(script, client, mine, c);
        script.Do([&, paused_at] {
            EXPECT_EQ(server.GetTick(), *paused_at) << "no tick has run";
            ExpectRingsUnderTheSoldiers(client, mine);
        });
    });
}

// Paused with the Debug Menu, a box, a click on open ground, a click on the division's card and the
// "Select agents" switch each change the selection without a tick: the rings follow each at once (they
// used to wait for the next tick, for ever while paused), and a front drawn next re-forms the division
// selected while paused.
TEST(FieldSimClientPlayerInput, APausedSelectionIsRingedAtOnce) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    auto paused_at = std::make_shared<u64>(0);
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const FieldSimServer& server = client.GetServer();
        const auto [mine, c, box_half] = PlayersFirstDivision(client);
        const auto pixel = [&client](glm::vec2 world) { return FieldPixel(client, world); };
        const auto no_tick = [&server, paused_at] { EXPECT_EQ(server.GetTick(), *paused_at) << "no tick has run"; };
        const DeckEntry& card = client.GetDeck().at(0);
        const std::string card_count = std::to_string(card.alive) + "/" + std::to_string(card.total);

        PauseWithTheDebugMenu(script, server, paused_at);
        ShowDebugMenu(script, client, false);
        Drag(script, client, SDL_BUTTON_LEFT, pixel(c - glm::vec2(box_half)), pixel(c + glm::vec2(box_half)),
             [&client] { return !client.GetSelectedDivisions().empty(); });
        script.Do([&client, no_tick, mine = mine] {
            no_tick();
            ExpectRingsUnderTheSoldiers(client, mine);
        });

        // A click on open ground beside the division: an empty box, the selection emptied.
        const glm::vec2 ground = c + glm::vec2(box_half + 4.0f, 0.0f);
        script.MoveOnField([pixel, ground]() -> std::optional<glm::vec2> { return pixel(ground); }, "open ground beside the division")
            .Wait(InputScript::GUI_LATENCY)
            .ClickHere()
            .Until([&client] { return client.GetSelectedDivisions().empty(); }, 4, "the click on open ground empties the selection")
            .Do([&client, no_tick] {
                no_tick();
                EXPECT_TRUE(client.GetSelectedPositions().empty()) << client.GetSelectedPositions().size() << " rings left behind";
            });

        script.ClickLabel(DIVISION_DECK_TITLE, card_count)
            .Until([&client] { return !client.GetSelectedDivisions().empty(); }, 4, "the click on the card selects its division")
            .Do([&client, no_tick, mine = mine] {
                no_tick();
                ExpectRingsUnderTheSoldiers(client, mine);
            });

        ReFormBelow(script, client, mine, c);
        script.Do([&client, no_tick, mine = mine] {
            no_tick();
            ExpectRingsUnderTheSoldiers(client, mine);
        });

        // "Select agents" on: the mode's selection (no soldier picked one by one) has no rings; off
        // again, the division's come back.
        ShowDebugMenu(script, client, true);
        script.ClickLabel(DEBUG_MENU_TITLE, CONTROL_OPTIONS_HEADER).ClickLabel(DEBUG_MENU_TITLE, "Select agents").Do([&client, no_tick] {
            no_tick();
            EXPECT_TRUE(client.GetSelectedPositions().empty()) << client.GetSelectedPositions().size() << " rings of the division's soldiers";
        });
        script.ClickLabel(DEBUG_MENU_TITLE, "Select agents").Do([&client, no_tick, mine = mine] {
            no_tick();
            ExpectRingsUnderTheSoldiers(client, mine);
        });
    });
}

// --- Drags held still before they move ----------------------------------------------------------------

// `steps` whole pixels evenly along the way from `from` to `to`, `to` the last.
std::vector<glm::vec2> PixelSteps(glm::vec2 from, glm::vec2 to, int steps) {
    std::vector<glm::vec2> out;
    for (int i = 1; i <= steps; ++i) out.push_back(glm::round(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps))));
    return out;
}

// A press held still until the GUI has it and 0.3 s more, then the pointer moved on in steps, each waited
// for until `follows` holds of the pixel it stands on, then the release.
InputScript& HeldStillThenSteps(InputScript& script, Uint8 button, const std::vector<glm::vec2>& steps,
                                std::function<bool(glm::vec2)> follows, const std::string& what) {
    script.PressSeen(button).WaitTime(std::chrono::milliseconds(300));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const glm::vec2 p = steps[i];
        script.Move(p).UntilWithin([follows, p] { return follows(p); }, 6, std::chrono::seconds(5),
                                   what + " follows the pointer to step " + std::to_string(i + 1) + " of " + std::to_string(steps.size()));
    }
    return script.ReleaseSeen(button);
}

// Each of the field's drags, its press held still before the pointer is warped on, step by step (as
// xdotool moves it, with no raw motion): the box, the front and the view follow every step, and the box
// selects, the front re-forms. The GUI used to keep its pointer where the press had left SDL's global
// mouse state until raw motion came: the box stayed a point and selected nothing, the front never ran
// and the view never moved.
TEST(FieldSimClientPlayerInput, AFieldDragHeldStillBeforeItMovesFollowsEveryStep) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const Camera& camera = client.GetCamera();
        const ecs::registry& reg = client.GetServer().GetRegistry();
        const auto [mine, c, box_half] = PlayersFirstDivision(client);
        const auto world_of = [&camera](glm::vec2 pixel) {
            return camera.ScreenToWorld(static_cast<i64>(pixel.x), static_cast<i64>(pixel.y));
        };
        const auto within_pixel = [&camera](glm::vec2 a, glm::vec2 b) {
            return glm::distance(a, b) <= camera.GetViewSize().x / ImGui::GetIO().DisplaySize.x;
        };
        ShowDebugMenu(script, client, false);

        // The box, from one corner of the division to the other.
        const glm::vec2 box_from = FieldPixel(client, c - glm::vec2(box_half)), box_to = FieldPixel(client, c + glm::vec2(box_half));
        script.MoveOnField([box_from]() -> std::optional<glm::vec2> { return box_from; }, "the box's first corner");
        HeldStillThenSteps(script, SDL_BUTTON_LEFT, PixelSteps(box_from, box_to, 4), [&client](glm::vec2 p) {
            const DragSelect& box = client.GetOrders().GetSelect();
            return box.IsDragging() && glm::distance(box.GetBox().end, p) < 0.5f;
        }, "the box's corner");
        script.Until([&client, mine = mine] { return client.GetSelectedDivisions() == std::vector<ecs::entity>{mine}; }, 4,
                     "the box selects the division");

        // The front, 30 below the division: in deployment it re-forms the division at once.
        const Segment drawn = OnPixels(camera, Segment(c + glm::vec2(-6.0f, 30.0f), c + glm::vec2(6.0f, 30.0f)));
        const glm::vec2 front_from = FieldPixel(client, drawn.a), front_to = FieldPixel(client, drawn.b);
        const std::vector<Formation> formations{reg.get<Division>(mine).GetFormation()};
        const ArrowLimits limits = ArrowLimitsFor(formations);
        auto expected = std::make_shared<Segment>();
        script.Do([&reg, expected, drawn, mine = mine] { *expected = ExpectedFront(reg.get<Division>(mine), mine, drawn); })
            .MoveOnField([front_from]() -> std::optional<glm::vec2> { return front_from; }, "the front's start");
        const auto front_follows = [&client, world_of, within_pixel, limits, drawn](glm::vec2 p) {
            const DragArrow& arrow = client.GetOrders().GetArrow();
            const Segment wanted = ClampArrowLength(Segment(drawn.a, world_of(p)), limits.min_length, limits.max_length);
            return arrow.IsRunning() && within_pixel(arrow.GetArrow().b, wanted.b);
        };
        HeldStillThenSteps(script, SDL_BUTTON_RIGHT, PixelSteps(front_from, front_to, 3), front_follows, "the front's end");
        script.Until([&reg, expected, mine = mine] { return glm::distance(reg.get<Division>(mine).GetFormation().GetSegment().a, expected->a) < 0.01f; },
                     4, "the division re-forms along the front");

        // The view, grabbed beside the division and pulled up and to the left.
        const glm::vec2 pan_from = FieldPixel(client, c + glm::vec2(box_half + 4.0f, 0.0f));
        auto grabbed = std::make_shared<glm::vec2>();
        script.MoveOnField([pan_from]() -> std::optional<glm::vec2> { return pan_from; }, "where the view is grabbed")
            .Do([grabbed, world_of, pan_from] { *grabbed = world_of(pan_from); });
        HeldStillThenSteps(script, SDL_BUTTON_MIDDLE, PixelSteps(pan_from, pan_from - glm::vec2(120.0f, 80.0f), 4),
                           [grabbed, world_of, within_pixel](glm::vec2 p) { return within_pixel(world_of(p), *grabbed); }, "the view");
    }, PointerMoves::WARP);
}

// The same with the GUI's own widgets, the pointer warped: the minimap's view dragged after a press held
// still follows every step (it followed the first only), and a card the pointer leaves for the field is
// no longer under it (it stayed highlighted).
TEST(FieldSimClientPlayerInput, TheMinimapFollowsEveryStepAndACardLeftBehindLosesTheHover) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    PlayBattle([&](FieldSimClient& client, InputScript& script) {
        const Camera& camera = client.GetCamera();
        ASSERT_TRUE(client.GetMinimapRect().has_value()) << "the minimap is drawn from the first frame";
        const Rect canvas = *client.GetMinimapRect();
        const ImVec2 pad = ImGui::GetStyle().WindowPadding;
        const float map_width = static_cast<float>(client.GetServer().GetMap().GetSize().width);
        const MinimapTransform map =
            MakeMinimapTransform({canvas.x0 + pad.x, canvas.y0 + pad.y}, {pad.x, pad.y}, canvas.Width(), map_width);
        const float unit = map_width / (canvas.Width() - 4.0f * pad.x);  // the world width of a minimap pixel
        ShowDebugMenu(script, client, false);

        const glm::vec2 from = *MinimapPixel(client, {100.0f, 100.0f});
        std::vector<glm::vec2> steps;
        for (int i = 1; i <= 4; ++i) steps.push_back(*MinimapPixel(client, glm::vec2(100.0f, 100.0f) + glm::vec2(40.0f, 30.0f) * static_cast<float>(i)));
        script.PointAtGui([from]() -> std::optional<glm::vec2> { return from; }, MINIMAP_TITLE, "the minimap");
        const auto view_follows = [&camera, map, unit](glm::vec2 p) { return glm::distance(camera.GetCenter(), map.ToWorld(p)) <= unit; };
        HeldStillThenSteps(script, SDL_BUTTON_LEFT, steps, view_follows, "the view");

        const DeckEntry& card = client.GetDeck().at(0);
        const std::string count = std::to_string(card.alive) + "/" + std::to_string(card.total);
        const glm::vec2 field = glm::round(glm::vec2(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y) * 0.5f);
        const auto over = [](const char* title) {
            const ImGuiWindow* hovered = GImGui->HoveredWindow;
            return hovered != nullptr && hovered->RootWindow != nullptr && std::string(hovered->RootWindow->Name) == title;
        };
        script
            .PointAtGui(
                [count]() -> std::optional<glm::vec2> {
                    const std::vector<GuiTextRect> found = FindLabel(DIVISION_DECK_TITLE, count);
                    if (found.empty()) return std::nullopt;
                    return glm::round(glm::vec2(found[0].Center().x, found[0].Center().y));
                },
                DIVISION_DECK_TITLE, "the card")
            .MoveOnField([field]() -> std::optional<glm::vec2> { return field; }, "the middle of the field")
            .Until([over] { return !over(DIVISION_DECK_TITLE); }, InputScript::GUI_LATENCY + 4, "the card is no longer under the pointer");
    }, PointerMoves::WARP);
}

}  // namespace
