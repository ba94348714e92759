// The battle screen driven by the real engine loop in a window: built from the shipped module, stepped
// frame by frame, with its button bodies called between frames as the end-to-end harness calls them.
#include "Simulation/FieldSim/Client/FieldSimClient.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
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
#include "Module/ModuleFixture.h"
#include "Simulation/FieldSim/Client/DragArrow.h"
#include "Simulation/FieldSim/Client/OrderRules.h"
#include "Simulation/FieldSim/Server/Components.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Division/DivisionFixtures.h"
#include "Simulation/FieldSim/Server/Entities/Division/Formations/PackDivisions.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "Simulation/FieldSim/Server/SimTestWorld.h"
#include "support/HaveDisplay.h"

namespace {

constexpr const char* FOREST_MAP = "Maps/Procedural/Forest.json";
constexpr int FRAME_CAP = 200;  // a stuck script ends the battle instead of hanging

// Drawn in the frame that just ended.
bool WindowShown(const char* title) {
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    return window != nullptr && window->Active;
}

// One press and release of a key, as the next frame's events.
void PressKey(SDL_Scancode key) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = key;
        event.key.keysym.sym = SDL_GetKeyFromScancode(key);
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&event);
    }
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
            if (!builders.empty()) builders[0].SetAI(false);  // the player commands army 0, as from the menu
            // The shipped forest, smaller and sparser: the scene is drawn in software every frame.
            MapProceduralBuilder map = module.GetProceduralMaps().at(FOREST_MAP);
            map.SetSize(400, 400);
            map.SetDecorationTileCnt(2000);
            map.SetDecorationObjectCnt(1000);
            map.SetObstacleCnt(300);
            return new FieldSimClient(e, module, builders, map);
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
                PressKey(SDL_SCANCODE_F12);
                ++step;
                return;
            case 1:  // the press is read in this frame, after the menu was drawn
                EXPECT_FALSE(client.IsDebugMenuShown());
                PressKey(SDL_SCANCODE_F12);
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

// A world segment moved onto whole window pixels, as a pointer can only point at those.
Segment OnPixels(const Camera& camera, const Segment& s) {
    const glm::vec2 a = glm::round(camera.WorldToScreen(s.a));
    const glm::vec2 b = glm::round(camera.WorldToScreen(s.b));
    return Segment(camera.ScreenToWorld(static_cast<i64>(a.x), static_cast<i64>(a.y)), camera.ScreenToWorld(static_cast<i64>(b.x), static_cast<i64>(b.y)));
}

TEST(FieldSimClient, BoxSelectionReformsAndAttackFromThePointer) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    int step = 0;
    int hold = 0;
    float box_half = 0.0f;
    ecs::entity mine = ecs::null;
    ecs::entity enemy = ecs::null;
    Segment drawn;
    Segment expected;
    u64 exec_tick = 0;
    RunBattle({{"Divisions/knight.json"}, {"Divisions/orc_champion.json"}}, [&](Engine&, FieldSimClient& client, int) {
        const FieldSimServer& server = client.GetServer();
        const ecs::registry& reg = server.GetRegistry();
        const Camera& camera = client.GetCamera();
        const auto screen = [&camera](glm::vec2 world) { return glm::round(camera.WorldToScreen(world)); };
        // A right-button drag along `drawn`, held long enough to count as a drawn front.
        const auto drag_right = [&](int at) {
            if (at == 0) client.SetScriptedPointer(ScriptedPointer{screen(drawn.a), false, true, false});
            else if (at < 4) client.SetScriptedPointer(ScriptedPointer{screen(drawn.b), false, true, false});
            else client.SetScriptedPointer(ScriptedPointer{screen(drawn.b), false, false, false});
            return at >= 4;
        };
        switch (step) {
            case 0: {  // box around the player's division, from one corner to the other
                mine = server.GetTeamDivisions(0).at(0);
                enemy = server.GetTeamDivisions(1).at(0);
                const Division& d = reg.get<Division>(mine);
                box_half = std::max(d.GetFormation().GetWidth(), d.GetFormation().GetDepth()) + 2.0f;
                const glm::vec2 c = d.GetCenterOfMass();
                client.SetScriptedPointer(ScriptedPointer{screen(c - glm::vec2(box_half)), true, false, false});
                drawn = OnPixels(camera, Segment(c + glm::vec2(-6.0f, 30.0f), c + glm::vec2(6.0f, 30.0f)));
                break;
            }
            case 1:
            case 2: {  // held while moving to the far corner, then released there
                const glm::vec2 far = reg.get<Division>(mine).GetCenterOfMass() + glm::vec2(box_half);
                client.SetScriptedPointer(ScriptedPointer{screen(far), step == 1, false, false});
                break;
            }
            case 3:  // the release selected the player's division and its card
                EXPECT_EQ(client.GetSelectedDivisions(), std::vector<ecs::entity>{mine});
                ASSERT_EQ(client.GetDeck().size(), 1u);
                EXPECT_TRUE(client.GetDeck()[0].selected);
                expected = ExpectedFront(reg.get<Division>(mine), mine, drawn);
                hold = 0;
                ++step;
                [[fallthrough]];
            case 4:  // during deployment a drawn front re-forms the division at once
                if (!drag_right(hold++)) return;
                ++step;
                return;
            case 5:
                ExpectFront(reg.get<Division>(mine), expected);
                // Ticks have run since the selection: a green ring under every soldier of it.
                EXPECT_EQ(client.GetSelectedPositions().size(), static_cast<std::size_t>(reg.get<Division>(mine).GetAliveCount()));
                EXPECT_TRUE(Queued<SimCommandDivisionReform>(server, mine).empty());
                EXPECT_EQ(log.Text().find("Unable to instant reform"), std::string::npos);
                client.FinishDeployment();
                drawn = OnPixels(camera, Segment(drawn.a + glm::vec2(0.0f, 20.0f), drawn.b + glm::vec2(0.0f, 20.0f)));
                expected = ExpectedFront(reg.get<Division>(mine), mine, drawn);
                hold = 0;
                ++step;
                [[fallthrough]];
            case 6:  // in battle the same drag becomes an order, stamped 15 ticks ahead
                if (!drag_right(hold++)) return;
                ++step;
                return;
            case 7: {
                const auto reforms = Queued<SimCommandDivisionReform>(server, mine);
                ASSERT_EQ(reforms.size(), 1u);
                EXPECT_EQ(reforms[0].second.id, mine);
                exec_tick = reforms[0].first;
                EXPECT_GE(exec_tick, server.GetTick() + 14);
                EXPECT_LE(exec_tick, server.GetTick() + 15);
                client.SetFastForward(true);
                ++step;
                return;
            }
            case 8:  // executed at its tick
                if (server.GetTick() <= exec_tick) return;
                EXPECT_TRUE(Queued<SimCommandDivisionReform>(server, mine).empty());
                ExpectFront(reg.get<Division>(mine), expected);
                client.SetFastForward(false);
                {
                    const ecs::entity target_agent = reg.get<Division>(enemy).GetAgents().at(0);
                    const component::position& p = reg.get<component::position>(target_agent);
                    client.SetScriptedPointer(ScriptedPointer{screen({p.x, p.y}), false, true, false});
                }
                ++step;
                return;
            case 9: {  // a right click (no drag) on an enemy attacks it
                const ecs::entity target_agent = reg.get<Division>(enemy).GetAgents().at(0);
                const component::position& p = reg.get<component::position>(target_agent);
                client.SetScriptedPointer(ScriptedPointer{screen({p.x, p.y}), false, false, false});
                ++step;
                return;
            }
            case 10: {
                const auto attacks = Queued<SimCommandDivisionAttack>(server, mine);
                ASSERT_EQ(attacks.size(), 1u);
                EXPECT_EQ(attacks[0].second.id, mine);
                EXPECT_EQ(attacks[0].second.target, enemy);
                EXPECT_TRUE(Queued<SimCommandDivisionReform>(server, mine).empty()) << "a click is never a re-form";
                client.SetScriptedPointer(std::nullopt);
                client.ExitBattle();
                ++step;
                return;
            }
            default:
                ADD_FAILURE() << "a frame ran after Exit";
                return;
        }
        if (step < 3) ++step;
    });
    EXPECT_EQ(step, 11);
}

}  // namespace
