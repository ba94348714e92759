#include "Activities/MainMenu.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Audio/AudioFSM.h"
#include "ECS/Entity.h"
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
             const std::function<bool(MainMenu&, IActivity*, int)>& frame) {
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
            if (!frame(*menu, top, n++) || n > 50) e.Quit();
        });
}

TEST(MainMenu, EveryStartHandsArmyZeroToThePlayer) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    std::vector<BattleStart> starts;
    RunMenu(mtest::ValidModule(), starts, [&](MainMenu& menu, IActivity* top, int frame) {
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

TEST(MainMenu, WithoutTheForestTemplateItStaysInTheMenu) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    mtest::ModuleFiles files = mtest::ValidModule();
    // Another map, but not the forest that battles and the tool are built from.
    files.SetDoc("Maps/Procedural/Plains.json", files.Doc("Maps/Procedural/Forest.json"));
    files.Remove("Maps/Procedural/Forest.json");
    std::vector<BattleStart> starts;
    LogCapture log;
    RunMenu(files, starts, [&](MainMenu& menu, IActivity* top, int frame) {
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

// A battle's registry holds 1,048,575 entities; building more aborted the game ("registry is full").
// A start that would need more is refused before anything is built: the menu stays, with the reason
// on screen and in the log. The same armies one entity smaller start.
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
        {"exactly full", static_cast<i32>(capacity - 2), one_army(1), true},
        {"one more than full", static_cast<i32>(capacity - 1), one_army(1), false},
    };
    std::vector<BattleStart> starts;
    LogCapture log;
    size_t next = 0;
    bool refusal_shown = false;
    RunMenu(mtest::ValidModule(), starts, [&](MainMenu& menu, IActivity* top, int) {
        const ImGuiWindow* message = ImGui::FindWindowByName(BATTLE_REFUSED_TITLE);
        refusal_shown = refusal_shown || (message != nullptr && message->Active);
        if (top != &menu) return true;  // a stand-in battle that closes itself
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
    EXPECT_EQ(starts.size(), 1u) << "only the battle that fits was built";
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
