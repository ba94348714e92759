#include "Activities/MainMenu.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Activities/FieldSimMapGeneratorClient.h"
#include "Audio/AudioFSM.h"
#include "ECS/Entity.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/ModuleFixture.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyAI.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"
#include "support/GuiReadback.h"
#include "support/HaveDisplay.h"
#include "support/InputScript.h"
#include "support/RealInput.h"

namespace {

// Runs the engine with a menu on the fixture module; `frame` is called from the frame hook with the
// frame number and the activity on top, and ends the run by returning false. The battles the menu starts
// are the real battle screen, on the fixture's small forest. `ini` is the window layout the GUI
// remembers (none by default).
void RunMenu(const mtest::ModuleFiles& files, const std::function<bool(Engine&, MainMenu&, IActivity*, int)>& frame,
             const char* ini = "") {
    mtest::ScratchModuleDir dir;
    files.Write(dir.Path());
    Engine engine("Quillmarch", 1900, 1000);
    MainMenu* menu = nullptr;
    int n = 0;
    engine.Run(
        [&](Engine& e) -> IActivity* {
            ImGui::GetIO().IniFilename = nullptr;
            if (*ini) ImGui::LoadIniSettingsFromMemory(ini);
            menu = new MainMenu(&e);
            const auto error = menu->LoadModule(dir.Path());
            EXPECT_FALSE(error.has_value()) << error.value_or("");
            return menu;
        },
        [&](Engine& e, IActivity* top) {
            if (!frame(e, *menu, top, n++) || n > 100) e.Quit();
        });
}

// What a battle was handed, as its world holds it: one army per entry of the menu's list, the first
// commanded by the player (no army AI), the others by the computer, on the fixture's forest.
void ExpectBattleOf(const IActivity* top, size_t armies) {
    const auto* battle = dynamic_cast<const FieldSimClient*>(top);
    ASSERT_NE(battle, nullptr) << "the battle is on top from the frame after the start";
    const ecs::registry& reg = battle->GetServer().GetRegistry();
    EXPECT_EQ(reg.storage<Army>().size(), armies);
    for (const ecs::entity e : reg.view<Army>())
        EXPECT_EQ(reg.all_of<ArmyAI>(e), reg.get<Army>(e).GetTeam() != 0) << "army of team " << reg.get<Army>(e).GetTeam();
    EXPECT_EQ(battle->GetServer().GetMap().GetSize().width, 64) << "the forest template of the module";
    EXPECT_EQ(battle->GetServer().GetMap().GetSize().height, 48);
}

// The menu's list after a start: `armies` armies of `divisions` entries, the first without its AI.
void ExpectArmies(const MainMenu& menu, size_t armies, size_t divisions) {
    ASSERT_EQ(menu.GetArmies().size(), armies);
    for (size_t a = 0; a < armies; ++a) {
        EXPECT_EQ(menu.GetArmies()[a].GetDivisions().size(), divisions);
        EXPECT_EQ(menu.GetArmies()[a].m_ai, a != 0) << "army " << a;
    }
}

TEST(MainMenu, EveryStartHandsArmyZeroToThePlayer) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    int starts = 0;
    RunMenu(mtest::ValidModule(), [&](Engine&, MainMenu& menu, IActivity* top, int frame) {
        auto* battle = dynamic_cast<FieldSimClient*>(top);
        switch (frame) {
            case 0:
                EXPECT_EQ(top, &menu);
                EXPECT_EQ(menu.GetArmies().size(), 1u) << "one empty default army to begin with";
                EXPECT_TRUE(menu.StartDebugBattle(DebugBattle::STRESS_TEST));
                ExpectArmies(menu, 25, 34);
                return true;
            case 2:
                EXPECT_EQ(top, &menu) << "back in the menu after the battle";
                EXPECT_TRUE(menu.StartDebugBattle(DebugBattle::ONE_V_ONE));
                ExpectArmies(menu, 2, 22);
                return true;
            case 4:
                // The rebuilt list stays the menu's, army 0 without its AI; a new army gets one.
                EXPECT_EQ(top, &menu);
                ExpectArmies(menu, 2, 22);
                menu.AddArmy();
                EXPECT_TRUE(menu.GetArmies()[2].m_ai);
                // With every army deleted a battle still starts, with no armies.
                menu.GetArmies().clear();
                EXPECT_TRUE(menu.StartBattle());
                return true;
            case 6:
                EXPECT_EQ(top, &menu);
                menu.Exit();
                return true;
            default:
                // Frames 1, 3 and 5: the battle just started, as its world has it; then back to the menu.
                ExpectBattleOf(top, std::vector<size_t>{25, 2, 0}.at(static_cast<size_t>(frame / 2)));
                if (battle != nullptr) battle->ExitBattle();
                ++starts;
                return true;
        }
    });
    EXPECT_EQ(starts, 3);
}

// A start plays the horn over the menu music; back in the menu the battle's ambience is gone, whatever
// track still played is stopped and the menu's music starts again, reshuffled.
// "Options" as it opens the first time, then with "Audio" and the module's information opened: wide
// enough for every line of them, down to the module's last table. A size remembered in imgui.ini wins.
TEST(MainMenu, OptionsOpensWideEnoughForItsSectionsUnlessASizeIsRemembered) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    for (const char* ini : {"", "[Window][Options]\nPos=30,40\nSize=200,150\nCollapsed=0\n"}) {
        SCOPED_TRACE(*ini ? "remembered" : "first use");
        ImVec2 opened{0.0f, 0.0f};
        bool checked = false;
        RunMenu(mtest::ValidModule(), [&](Engine&, MainMenu& menu, IActivity*, int frame) {
            ImGuiWindow* window = ImGui::FindWindowByName("Options");
            if (window == nullptr) return frame < 3;
            if (frame == 2) {
                opened = window->Size;
                const std::string module_header = "Module Info: " + menu.GetModule().GetInfo().module_name;
                for (const std::string& header : {std::string("Audio"), module_header})
                    window->StateStorage.SetInt(ImHashStr(header.c_str(), 0, window->ID), 1);
            }
            if (frame == 4) ImGui::SetScrollY(window, 1.0e5f);  // as far down as it goes
            if (frame < 6) return true;
            const std::string text = WindowText("Options");
            EXPECT_NE(text.find("Sounds:"), std::string::npos) << "the module's last table shows: " << text;
            EXPECT_EQ(window->Size.x, opened.x) << "sized once, when it opened";
            if (*ini) {
                EXPECT_EQ(opened.x, 200.0f);
                EXPECT_EQ(opened.y, 150.0f);
            } else {
                EXPECT_EQ(window->ScrollMax.x, 0.0f) << "a line reaches beyond the right edge";
            }
            checked = true;
            return false;
        }, ini);
        EXPECT_TRUE(checked);
    }
}

// On the game's window the two windows open side by side: the builder covers no part of "Options", and a
// click that brings "Options" to the front covers none of the builder's buttons.
TEST(MainMenu, OptionsAndTheArmyBuilderOpenSideBySide) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    bool checked = false;
    RunMenu(mtest::ValidModule(), [&](Engine& e, MainMenu&, IActivity*, int frame) {
        if (frame < 2) return true;  // the GUI sizes new windows in their first frames
        const ImGuiWindow* options = ImGui::FindWindowByName("Options");
        const ImGuiWindow* builder = ImGui::FindWindowByName("Army Builder");
        if (options == nullptr || builder == nullptr) {
            ADD_FAILURE() << "both windows are drawn";
            return false;
        }
        const ImRect a = options->Rect(), b = builder->Rect();
        EXPECT_FALSE(a.Overlaps(b)) << "Options (" << a.Min.x << ", " << a.Min.y << ") - (" << a.Max.x << ", " << a.Max.y
                                    << ") and the Army Builder (" << b.Min.x << ", " << b.Min.y << ") - (" << b.Max.x << ", "
                                    << b.Max.y << ") on a " << e.GetWidth() << " x " << e.GetHeight() << " window";
        const ImRect display(ImVec2(0, 0), ImGui::GetIO().DisplaySize);
        EXPECT_TRUE(display.Contains(a) && display.Contains(b)) << "all of both shows";
        for (const char* button : {"Start simulation", "Add army", "Delete army"})
            EXPECT_FALSE(FindLabel("Army Builder", button).empty()) << button << " is drawn";
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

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
        int starts = 0;
        std::vector<std::vector<u32>> orders{{}};  // the menu's playlist at load and after each return
        RunMenu(files, [&](Engine& e, MainMenu& menu, IActivity* top, int frame) {
            Audio& audio = e.GetAudio();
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
                    audio.StartAmbience(battle.ambience_sounds.at("default"));
                    audio.PlayTrack(battle.event_tracks.at("victory_track"));
                    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_TRACK);
                    if (auto* client = dynamic_cast<FieldSimClient*>(top)) {
                        client->ExitBattle();
                        ++starts;
                    }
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
        ASSERT_EQ(starts, 3);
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
    LogCapture log;
    RunMenu(files, [&](Engine&, MainMenu& menu, IActivity* top, int frame) {
        EXPECT_EQ(top, &menu) << "frame " << frame;
        if (frame == 0) {
            EXPECT_FALSE(menu.StartBattle());
            EXPECT_FALSE(menu.StartDebugBattle(DebugBattle::ONE_V_ONE));
            EXPECT_FALSE(menu.OpenMapTool());
        }
        if (frame == 2) menu.Exit();
        return true;
    });
    const std::string text = log.Text();
    size_t errors = 0;
    const std::string line = "CLIENT ERROR: Could not find procedural map Maps/Procedural/Forest.json\n";
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++errors;
    EXPECT_EQ(errors, 3u);
    EXPECT_NE(text.find("ENGINE INFO: Terminating\n"), std::string::npos) << "the program does not end on it";
}

// A battle's registry holds 1,048,575 entities; building more aborted the game ("registry is full").
// A start that would need more is refused before anything is built: the menu stays, with the reason
// on screen and in the log, and a battle that fits still starts. (Where exactly "full" lies is
// ArmyRoster's count; building a million soldiers here would only make the test slow.)
TEST(MainMenu, ABattleLargerThanTheRegistryIsRefusedAndTheMenuStays) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    const std::string soldiers = "Divisions/soldiers.json";  // 12 soldiers in the fixture module
    auto one_army = [&](i32 divisions) {
        std::vector<ArmyBuilder> armies(1);
        armies[0].AddDivision(soldiers, divisions);
        return armies;
    };
    struct Case {
        const char* name;
        i32 record_size;  // the module's record, as whatever loader allowed it
        std::vector<ArmyBuilder> armies;
        bool starts;
    };
    const u64 capacity = ecs::max_index;
    const Case cases[] = {
        // 87,382 divisions of 12: 1 + 87,382 x 13 = 1,135,967 entities.
        {"a player who stacks divisions", 12, one_army(87382), false},
        {"a record of 600,000 soldiers in two armies", 600000, std::vector<ArmyBuilder>(2, one_army(1)[0]), false},
        {"one more than full", static_cast<i32>(capacity - 1), one_army(1), false},
        {"a battle that fits", 12, one_army(2), true},
    };
    LogCapture log;
    size_t next = 0;
    size_t battles = 0;
    bool refusal_shown = false;
    RunMenu(mtest::ValidModule(), [&](Engine&, MainMenu& menu, IActivity* top, int) {
        const ImGuiWindow* message = ImGui::FindWindowByName(BATTLE_REFUSED_TITLE);
        refusal_shown = refusal_shown || (message != nullptr && message->Active);
        if (auto* battle = dynamic_cast<FieldSimClient*>(top)) {
            ++battles;
            battle->ExitBattle();
            return true;
        }
        if (next == std::size(cases)) {
            menu.Exit();
            return true;
        }
        const Case& c = cases[next++];
        menu.GetModule().Divisions().at(soldiers).SetSize(c.record_size);
        menu.GetArmies() = c.armies;
        log.Clear();
        EXPECT_EQ(menu.StartBattle(), c.starts) << c.name;
        EXPECT_EQ(log.Contains("CLIENT ERROR: Battle too large: "), !c.starts) << c.name << log.Text();
        return true;
    });
    EXPECT_EQ(next, std::size(cases)) << "the menu stayed through every refusal";
    EXPECT_EQ(battles, 1u) << "only the battle that fits was built";
    EXPECT_TRUE(refusal_shown) << "the reason is shown on screen";
    EXPECT_TRUE(log.Contains("ENGINE INFO: Terminating\n"));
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

// A module that does not load gives no first activity: the game never runs. With no module directory at
// all the game was started from elsewhere than its data: it names the directory it searched. A module
// that is there but broken has its own error, and no such advice.
TEST(MainMenu, AModuleThatFailsToLoadGivesNoFirstActivity) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        bool module_dir;
        bool named;
    };
    const Case cases[] = {
        {"no Modules/Vanilla", false, true},
        {"an empty Modules/Vanilla", true, false},
    };
    const auto cwd = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mtest::ScratchModuleDir dir;
        if (c.module_dir) std::filesystem::create_directories(dir.Path() / "Modules" / "Vanilla");
        std::filesystem::current_path(dir.Path());
        LogCapture log;
        bool ran = true;
        {
            Engine engine("Quillmarch", 1900, 1000);
            ran = engine.Run();
        }
        std::filesystem::current_path(cwd);
        EXPECT_FALSE(ran);
        const std::string text = log.Text();
        const auto error = text.find("CLIENT ERROR: error loading module: ");
        const auto failed = text.find("ENGINE ERROR: Failed to create base activity\n");
        EXPECT_NE(error, std::string::npos);
        EXPECT_NE(failed, std::string::npos);
        EXPECT_LT(error, failed);
        EXPECT_NE(text.find("ENGINE INFO: Terminating\n"), std::string::npos);
        const std::string where = "CLIENT ERROR: There is no Modules/Vanilla in the working directory " +
                                  std::filesystem::canonical(dir.Path()).string() +
                                  ": start the game from the repository root, as scripts/run.sh does\n";
        EXPECT_EQ(log.Contains(where), c.named) << text;
        if (!c.named) {
            EXPECT_FALSE(log.Contains("CLIENT ERROR: There is no ")) << text;
        }
    }
}

// --- Played through the X server ------------------------------------------------------------------------

// The "Options" buttons clicked where they are drawn: each starts what it names, and "Exit" ends the
// program.
TEST(MainMenuPlayerInput, OptionsButtonsStartWhatTheyName) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    std::unique_ptr<RealInput> input;
    std::unique_ptr<InputScript> script;
    const auto fail = [](const std::string& what) { ADD_FAILURE() << what; };
    IActivity* top = nullptr;
    const auto back_in = [&top](MainMenu& menu) { return [&top, &menu] { return top == &menu; }; };
    RunMenu(mtest::ValidModule(), [&](Engine& e, MainMenu& menu, IActivity* now, int frame) {
        top = now;
        if (frame == 0) {
            input = std::make_unique<RealInput>(e.GetWindow(), fail);
            input->Focus();
            script = std::make_unique<InputScript>(*input, fail);
            const auto battle_on_top = [&top] { return dynamic_cast<FieldSimClient*>(top) != nullptr; };
            const auto leave_battle = [&top] { dynamic_cast<FieldSimClient*>(top)->ExitBattle(); };
            // The GUI sizes new windows in their first frames.
            script->Wait(2);
            const struct {
                const char* button;
                size_t armies, divisions;
            } battles[] = {{"Stress test", 25, 34}, {"1v1", 2, 22}};
            for (const auto& b : battles) {
                script->ClickLabel("Options", b.button)
                    .Until(battle_on_top, 2, std::string(b.button) + " starts a battle")
                    .Do([&menu, &top, b] {
                        ExpectArmies(menu, b.armies, b.divisions);
                        ExpectBattleOf(top, b.armies);
                    })
                    .Do(leave_battle)
                    .Until(back_in(menu), 2, "back in the menu");
            }
            script->ClickLabel("Options", "Field Map Generator")
                .Until([&top] { return dynamic_cast<FieldSimMapGeneratorClient*>(top) != nullptr; }, 2, "the map tool opens")
                .Do([&top] { dynamic_cast<FieldSimMapGeneratorClient*>(top)->Exit(); })
                .Until(back_in(menu), 2, "back in the menu")
                .ClickLabel("Options", "Exit")
                .Until([&menu] { return (menu.m_flags & ACTIVITY_FINISHED) != 0; }, 1, "\"Exit\" ends the menu");
        }
        return !script->Step() || !script->Failed();
    });
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->Done() && !script->Failed());
}

// A double click on "1v1": the first click starts the battle, the second lands where "1v1" was, now on
// the battle screen. Nothing there ends the battle: the battle goes on.
TEST(MainMenuPlayerInput, ASecondClickWhere1v1WasLeavesTheBattleOn) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    std::unique_ptr<RealInput> input;
    std::unique_ptr<InputScript> script;
    const auto fail = [](const std::string& what) { ADD_FAILURE() << what; };
    IActivity* top = nullptr;
    RunMenu(mtest::ValidModule(), [&](Engine& e, MainMenu&, IActivity* now, int frame) {
        top = now;
        if (frame == 0) {
            input = std::make_unique<RealInput>(e.GetWindow(), fail);
            input->Focus();
            script = std::make_unique<InputScript>(*input, fail);
            const auto battle = [&top] { return dynamic_cast<FieldSimClient*>(top); };
            script->Wait(2)
                .ClickLabel("Options", "1v1")
                .Until([battle] { return battle() != nullptr; }, 2, "\"1v1\" starts a battle")
                .Wait(2)  // the battle's windows drawn where they open
                .Do([&input] {
                    const glm::vec2 p = input->Pointer();
                    for (const char* window : {"Debug Menu", "Battle Results", "Deployment stage"})
                        for (const GuiTextRect& r : FindLabel(window, "Exit"))
                            EXPECT_FALSE(p.x >= r.min.x - 8 && p.x <= r.max.x + 8 && p.y >= r.min.y - 4 && p.y <= r.max.y + 4)
                                << "\"Exit\" of \"" << window << "\" under the pointer at (" << p.x << ", " << p.y << ")";
                })
                .ClickHere()
                .Wait(3)
                .Do([battle] {
                    ASSERT_NE(battle(), nullptr) << "the second click left the battle";
                    battle()->ExitBattle();
                });
        }
        return !script->Step() || !script->Failed();
    });
    ASSERT_NE(script, nullptr);
    EXPECT_TRUE(script->Done() && !script->Failed());
}

}  // namespace
