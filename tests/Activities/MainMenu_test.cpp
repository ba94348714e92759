#include "Activities/MainMenu.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Audio/AudioFSM.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/ModuleFixture.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "support/HaveDisplay.h"

namespace {

// Stands in for the battle screen: records what a start handed over and closes at its first frame.
class StubBattle : public IActivity {
public:
    explicit StubBattle(Engine* engine) : IActivity(engine) {}
    void Update() override {}
    void ProcessInputAndUI() override { m_flags |= ACTIVITY_FINISHED; }
    void Render() override {}
    void OnResume() override {}
    void OnExit() override {}
};

struct BattleStart {
    std::vector<ArmyBuilder> armies;
    MapSize map{};
};

// Runs the engine with a menu on the fixture module; `frame` is called from the frame hook with the
// frame number and the activity on top, and ends the run by returning false.
void RunMenu(const mtest::ModuleFiles& files, std::vector<BattleStart>& starts,
             const std::function<bool(MainMenu&, IActivity*, int, Audio&)>& frame) {
    mtest::ScratchModuleDir dir;
    files.Write(dir.Path());
    Engine engine("Quillmarch", 1900, 1000);
    MainMenu* menu = nullptr;
    int n = 0;
    engine.Run(
        [&](Engine& e) -> IActivity* {
            ImGui::GetIO().IniFilename = nullptr;
            menu = new MainMenu(&e);
            const auto error = menu->LoadModule(dir.Path());
            EXPECT_FALSE(error.has_value()) << error.value_or("");
            menu->SetBattleFactory([&](Engine& eng, Module&, const std::vector<ArmyBuilder>& armies,
                                       const MapProceduralBuilder& map) -> IActivity* {
                starts.push_back({armies, map.GetSize()});
                return new StubBattle(&eng);
            });
            return menu;
        },
        [&](Engine& e, IActivity* top) {
            if (!frame(*menu, top, n++, e.GetAudio()) || n > 50) e.Quit();
        });
}

TEST(MainMenu, EveryStartHandsArmyZeroToThePlayer) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    std::vector<BattleStart> starts;
    RunMenu(mtest::ValidModule(), starts, [&](MainMenu& menu, IActivity* top, int frame, Audio&) {
        switch (frame) {
            case 0:
                EXPECT_EQ(top, &menu);
                EXPECT_EQ(menu.GetArmies().size(), 1u) << "one empty default army to begin with";
                EXPECT_TRUE(menu.StartDebugBattle(DebugBattle::STRESS_TEST));
                return true;
            case 1:
                EXPECT_NE(top, &menu) << "the battle is on top from the next frame";
                return true;
            case 2:
                EXPECT_EQ(top, &menu) << "back in the menu after the battle";
                EXPECT_TRUE(menu.StartDebugBattle(DebugBattle::ONE_V_ONE));
                return true;
            case 4:
                // The rebuilt list stays the menu's, army 0 without its AI; a new army gets one.
                EXPECT_EQ(menu.GetArmies().size(), 2u);
                EXPECT_FALSE(menu.GetArmies()[0].m_ai);
                menu.AddArmy();
                EXPECT_TRUE(menu.GetArmies()[2].m_ai);
                // With every army deleted a battle still starts, with no armies.
                menu.GetArmies().clear();
                EXPECT_TRUE(menu.StartBattle());
                return true;
            case 6:
                menu.Exit();
                return true;
            default:
                return true;
        }
    });
    ASSERT_EQ(starts.size(), 3u);
    const struct {
        size_t armies;
        size_t divisions;
    } expected[] = {{25, 34}, {2, 22}, {0, 0}};
    for (size_t i = 0; i < starts.size(); ++i) {
        ASSERT_EQ(starts[i].armies.size(), expected[i].armies) << "start " << i;
        for (size_t a = 0; a < starts[i].armies.size(); ++a) {
            EXPECT_EQ(starts[i].armies[a].GetDivisions().size(), expected[i].divisions);
            EXPECT_EQ(starts[i].armies[a].m_ai, a != 0) << "start " << i << ", army " << a;
        }
        EXPECT_EQ(starts[i].map.width, 64) << "the forest template of the module";
        EXPECT_EQ(starts[i].map.height, 48);
    }
}

// A start plays the horn over the menu music; back in the menu the battle's ambience is gone, whatever
// track still played is stopped and the menu's music starts again, reshuffled.
TEST(MainMenu, StartsWithTheHornAndResumesItsOwnMusic) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        std::vector<std::string> music;
        StateTag resumed;
    };
    const Case cases[] = {
        {"six tracks", {"Audio/m0.wav", "Audio/m1.wav", "Audio/m2.wav", "Audio/m3.wav", "Audio/m4.wav", "Audio/m5.wav"},
         StateTag::PLAYING_PLAYLIST},
        {"no menu music", {}, StateTag::STOPPED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mtest::ModuleFiles files = mtest::ValidModule();
        for (const std::string& path : c.music) files.files[path] = files.files.at("Audio/menu.wav");
        files.Patch("Audio/activity_sounds.json", "/main_menu/music_playlist", c.music);
        std::vector<BattleStart> starts;
        std::vector<std::vector<u32>> orders{{}};  // the menu's playlist at load and after each return
        RunMenu(files, starts, [&](MainMenu& menu, IActivity* top, int frame, Audio& audio) {
            const AudioFSM& fsm = audio.GetFSM();
            const ActivitySounds& battle = menu.GetModule().GetActivitySounds().at("field_battle");
            switch (frame % 3) {
                case 0:  // in the menu
                    if (frame == 0) orders[0] = menu.GetPlaylist().m_tracks;
                    if (frame == 9) return false;
                    EXPECT_TRUE(menu.StartBattle());
                    if (!c.music.empty()) {
                        EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_TRACK);
                        EXPECT_EQ(fsm.GetTrack(), menu.GetStartHorn().value_or(~0u));
                    }
                    return true;
                case 1:  // the battle: its ambience, and a track still playing when it ends
                    EXPECT_NE(top, &menu);
                    audio.StartAmbience(battle.ambience_sounds.at("default"));
                    audio.PlayTrack(battle.event_tracks.at("victory_track"));
                    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_TRACK);
                    return true;
                default:  // back in the menu
                    EXPECT_EQ(top, &menu);
                    EXPECT_EQ(fsm.GetState(), c.resumed) << "frame " << frame;
                    EXPECT_EQ(fsm.GetContext().ambience_id, -1);
                    EXPECT_EQ(fsm.GetContext().playlist.m_tracks, menu.GetPlaylist().m_tracks);
                    orders.push_back(menu.GetPlaylist().m_tracks);
                    return true;
            }
        });
        ASSERT_EQ(orders.size(), 4u);
        ASSERT_EQ(starts.size(), 3u);
        bool reshuffled = false;
        for (size_t i = 1; i < orders.size(); ++i) {
            EXPECT_TRUE(std::is_permutation(orders[i].begin(), orders[i].end(), orders[0].begin(), orders[0].end()));
            reshuffled = reshuffled || orders[i] != orders[i - 1];
        }
        // Six tracks keep their order by chance once in 720 shuffles; three returns, once in 720^3.
        if (c.music.size() > 1) {
            EXPECT_TRUE(reshuffled);
        }
    }
}

TEST(MainMenu, WithoutTheForestTemplateItStaysInTheMenu) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    mtest::ModuleFiles files = mtest::ValidModule();
    // Another map, but not the forest that battles and the tool are built from.
    files.SetDoc("Maps/Procedural/Plains.json", files.Doc("Maps/Procedural/Forest.json"));
    files.Remove("Maps/Procedural/Forest.json");
    std::vector<BattleStart> starts;
    LogCapture log;
    RunMenu(files, starts, [&](MainMenu& menu, IActivity* top, int frame, Audio&) {
        EXPECT_EQ(top, &menu) << "frame " << frame;
        if (frame == 0) {
            EXPECT_FALSE(menu.StartBattle());
            EXPECT_FALSE(menu.StartDebugBattle(DebugBattle::ONE_V_ONE));
            EXPECT_FALSE(menu.OpenMapTool());
        }
        if (frame == 2) menu.Exit();
        return true;
    });
    EXPECT_TRUE(starts.empty());
    const std::string text = log.Text();
    size_t errors = 0;
    const std::string line = "CLIENT ERROR: Could not find procedural map Maps/Procedural/Forest.json\n";
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++errors;
    EXPECT_EQ(errors, 3u);
    EXPECT_NE(text.find("ENGINE INFO: Terminating\n"), std::string::npos) << "the program does not end on it";
}

TEST(MainMenu, LoadingSetsUpTheMenuSounds) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        std::function<void(mtest::ModuleFiles&)> change;
        size_t tracks;
        bool horn;
        const char* warning;  // "" for none
    };
    const Case cases[] = {
        {"all there", [](mtest::ModuleFiles&) {}, 1, true, ""},
        {"no horn", [](mtest::ModuleFiles& m) { m.Erase("Audio/activity_sounds.json", "/main_menu/event_tracks/start_field_battle_horn"); },
         1, false, "CLIENT WARN: Could not find event sound start_field_battle_horn\n"},
    };
    Engine engine("Quillmarch", 1900, 1000);
    engine.Run([&](Engine& e) -> IActivity* {
        for (const Case& c : cases) {
            mtest::ModuleFiles files = mtest::ValidModule();
            c.change(files);
            mtest::ScratchModuleDir dir;
            files.Write(dir.Path());
            LogCapture log;
            auto menu = std::make_unique<MainMenu>(&e);
            const auto error = menu->LoadModule(dir.Path());
            EXPECT_FALSE(error.has_value()) << c.name << ": " << error.value_or("");
            EXPECT_EQ(menu->GetPlaylist().m_tracks.size(), c.tracks) << c.name;
            EXPECT_EQ(menu->GetStartHorn().has_value(), c.horn) << c.name;
            if (*c.warning) EXPECT_TRUE(log.Contains(c.warning)) << c.name;
            else EXPECT_FALSE(log.Contains("CLIENT WARN")) << c.name;
            // The playlist is posted and started either way.
            const AudioFSM& fsm = e.GetAudio().GetFSM();
            EXPECT_EQ(fsm.GetContext().playlist.m_tracks, menu->GetPlaylist().m_tracks) << c.name;
            EXPECT_EQ(fsm.GetState() == StateTag::PLAYING_PLAYLIST, c.tracks > 0) << c.name;
            mtest::ReleaseSounds(menu->GetModule(), e.GetAudio());
        }
        return nullptr;  // no frame needed
    });
}

TEST(MainMenu, AModuleThatFailsToLoadGivesNoFirstActivity) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    mtest::ScratchModuleDir empty;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(empty.Path());
    LogCapture log;
    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run();
    }
    std::filesystem::current_path(cwd);
    const std::string text = log.Text();
    const auto error = text.find("CLIENT ERROR: error loading module: ");
    const auto failed = text.find("ENGINE ERROR: Failed to create base activity\n");
    EXPECT_NE(error, std::string::npos);
    EXPECT_NE(failed, std::string::npos);
    EXPECT_LT(error, failed);
    EXPECT_NE(text.find("ENGINE INFO: Terminating\n"), std::string::npos);
}

}  // namespace
