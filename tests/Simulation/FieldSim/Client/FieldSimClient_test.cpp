// The battle screen driven by the real engine loop in a window: built from the shipped module, stepped
// frame by frame, with its button bodies called between frames as the end-to-end harness calls them.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace {

constexpr const char* FOREST = "Maps/Procedural/Forest.json";
constexpr int FRAME_CAP = 200;  // a stuck script ends the battle instead of hanging

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Drawn in the frame that just ended.
bool WindowShown(const char* title) {
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    return window != nullptr && window->Active;
}

SDL_Event KeyDown(SDL_Scancode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.state = SDL_PRESSED;
    return event;
}

using Script = std::function<void(Engine&, FieldSimClient&, int frame)>;

// Runs a battle screen as the engine's only activity until the script (or the frame cap) exits it.
// `armies` name division records of the shipped module, one list per army.
void RunBattle(const std::vector<std::vector<std::string>>& armies, const Script& script) {
    Module module;
    Engine engine("Quillmarch", 1900, 1000);
    engine.Run(
        [&](Engine& e) -> IActivity* {
            ImGui::GetIO().IniFilename = nullptr;
            if (const auto error = module.Load("Modules/Vanilla", e.GetAudio())) {
                ADD_FAILURE() << *error;
                return nullptr;
            }
            std::vector<ArmyBuilder> builders(armies.size());
            for (std::size_t i = 0; i < armies.size(); ++i)
                for (const std::string& key : armies[i]) builders[i].AddDivision(key, 1);
            return new FieldSimClient(e, module, builders, module.GetProceduralMaps().at(FOREST));
        },
        [&, frame = 0](Engine& e, IActivity* top) mutable {
            auto* client = dynamic_cast<FieldSimClient*>(top);
            ASSERT_NE(client, nullptr);
            script(e, *client, frame);
            if (++frame >= FRAME_CAP) {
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

// --- Battle end -------------------------------------------------------------------------------------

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

// --- Debug controls ---------------------------------------------------------------------------------

TEST(FieldSimClient, DoneStartsTheBattleAndPauseTickStepsExactlyOnce) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    int step = 0;
    u64 paused_tick = 0;
    int wait = 0;
    RunBattle({{"Divisions/knight.json"}, {"Divisions/orc_champion.json"}}, [&](Engine&, FieldSimClient& client, int) {
        const FieldSimServer& server = client.GetServer();
        switch (step) {
            case 0:  // F12 hides the debug menu, once per press
                EXPECT_TRUE(client.IsDebugMenuShown());
                SDL_Event f12 = KeyDown(SDL_SCANCODE_F12);
                SDL_PushEvent(&f12);
                ++step;
                return;
        }
        switch (step) {
            case 1:  // the press is read in this frame, after the menu was drawn
                EXPECT_FALSE(client.IsDebugMenuShown());
                {
                    SDL_Event f12 = KeyDown(SDL_SCANCODE_F12);
                    SDL_PushEvent(&f12);
                }
                ++step;
                return;
            case 2:
                EXPECT_FALSE(WindowShown("Debug Menu"));
                EXPECT_TRUE(client.IsDebugMenuShown());
                client.FinishDeployment();
                EXPECT_FALSE(client.IsDeploying());
                EXPECT_FALSE(server.TestFlags(SIM_DEPLOYMENT));
                ++step;
                return;
            case 3:
                EXPECT_FALSE(WindowShown("Deployment stage"));
                if (server.GetTick() < 2) return;  // a few battle ticks with every hook
                EXPECT_EQ(client.GetStatsSamples().Size(), static_cast<i32>(server.GetTick()));
                EXPECT_EQ(client.GetStatsSamples().Newest().tick, server.GetTick() - 1);
                EXPECT_TRUE(server.GetSoundCommands().empty()) << "every tick's sounds were handed on";
                EXPECT_EQ(client.GetMarkers().size(), 2u);
                EXPECT_GT(client.GetFrameSamples().Size(), 0);
                client.SetPaused(true);
                paused_tick = server.GetTick();
                ++step;
                return;
            case 4:  // paused: no tick however many frames pass
                EXPECT_EQ(server.GetTick(), paused_tick);
                if (++wait < 4) return;
                client.StepOnce();
                wait = 0;
                ++step;
                return;
            case 5:
                if (++wait < 4) return;
                EXPECT_EQ(server.GetTick(), paused_tick + 1);
                EXPECT_FALSE(server.TestFlags(SIM_STEP_ONCE));
                client.SetPaused(false);
                client.SetFastForward(true);
                EXPECT_TRUE(server.TestFlags(SIM_FAST_FORWARD));
                paused_tick = server.GetTick();
                ++step;
                return;
            case 6:  // fast forward: a tick every frame
                EXPECT_EQ(server.GetTick(), paused_tick + 1);
                client.ExitBattle();
                ++step;
                return;
            default:
                ADD_FAILURE() << "a frame ran after Exit";
        }
    });
    EXPECT_EQ(step, 7);
}

}  // namespace
