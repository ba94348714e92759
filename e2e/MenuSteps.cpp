// The menu's steps: the shipped module loads, the "Army Builder" composes and deletes armies through its
// thumbnails, lists and buttons, "Start simulation" with no army left gives a battle won at once (its
// results, "Continue", the debug menu's "Exit"), and "1v1" starts the battle the run plays.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Activities/MainMenu.h"
#include "Audio/AudioFSM.h"
#include "Engine/Engine.h"
#include "Player.h"
#include "Renderer/SpriteSheet.h"
#include "Renderer/SpriteSheetDB.h"
#include "RunChecks.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Steps.h"
#include "support/GuiReadback.h"

namespace {

constexpr const char* ARMY_BUILDER = "Army Builder";
constexpr const char* MODULE_LIST = "item_list";
constexpr const char* ARMY_LIST = "army_divisions";
// A battle without armies only shows its results: a small window draws it quickly.
constexpr int EMPTY_BATTLE_WIDTH = 640, EMPTY_BATTLE_HEIGHT = 360;

// The child window `child` of the "Army Builder", as drawn in the last frame.
const ImGuiWindow* BuilderList(const char* child) {
    const std::string prefix = std::string(ARMY_BUILDER) + "/" + child + "_";
    for (const ImGuiWindow* w : GImGui->Windows)
        if (w->Active && std::string(w->Name).rfind(prefix, 0) == 0) return w;
    return nullptr;
}

// One division thumbnail of a list, where the menu lays it out and with the GUI id it is drawn under.
struct Thumbnail {
    glm::vec2 centre;
    ImGuiID id = 0;
};

// Entry `index` of `keys` as drawn in the list `child`: the buttons flow left to right in rows, a key
// without a sheet or thumbnail takes no place, and every button is drawn under its index in the list
// and its sheet's texture.
std::optional<Thumbnail> ThumbnailOf(const MainMenu& menu, const char* child, const std::vector<std::string>& keys, size_t index) {
    const ImGuiWindow* list = BuilderList(child);
    if (list == nullptr || index >= keys.size()) return std::nullopt;
    const ImGuiStyle& style = ImGui::GetStyle();
    const glm::vec2 size(64.0f + 2.0f * style.FramePadding.x, 64.0f + 2.0f * style.FramePadding.y);
    const float right_edge = list->ContentRegionRect.Max.x;
    const Module& module = const_cast<MainMenu&>(menu).GetModule();
    glm::vec2 pos(list->DC.CursorStartPos.x, list->DC.CursorStartPos.y);
    bool first = true;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto division = module.GetDivisions().find(keys[i]);
        if (division == module.GetDivisions().end()) continue;
        const i32 sheet = division->second.GetAgentBuilder().GetSpriteSheetIndex();
        const SpriteSheet* sprites = sheet >= 0 ? module.GetSpriteSheets().GetSheetPtr(sheet) : nullptr;
        if (sprites == nullptr || !module.GetSpriteSheets().GetThumbnail(sheet)) continue;
        if (!first) {
            if (pos.x + size.x + style.ItemSpacing.x + size.x < right_edge) {
                pos.x += size.x + style.ItemSpacing.x;
            } else {
                pos = {list->DC.CursorStartPos.x, pos.y + size.y + style.ItemSpacing.y};
            }
        }
        first = false;
        if (i != index) continue;
        const int n = static_cast<int>(i);
        const ImGuiID entry = ImHashData(&n, sizeof(n), list->ID);
        const void* texture = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(sprites->GetID()));
        const ImGuiID image = ImHashData(&texture, sizeof(texture), entry);
        return Thumbnail{glm::round(pos + size * 0.5f), ImHashStr("#image", 0, image)};
    }
    return std::nullopt;
}

std::vector<std::string> ModuleKeys(const MainMenu& menu) {
    std::vector<std::string> keys;
    for (const auto& [key, division] : const_cast<MainMenu&>(menu).GetModule().GetDivisions()) keys.push_back(key);
    return keys;
}

std::string DivisionName(const MainMenu& menu, const std::string& key) {
    const auto& divisions = const_cast<MainMenu&>(menu).GetModule().GetDivisions();
    const auto found = divisions.find(key);
    return found == divisions.end() ? "" : found->second.GetName();
}

// A click on entry `index` of a list, checked against what the player reads in its tooltip: `after`
// gets the division name the tooltip showed.
void ClickThumbnail(InputScript& script, Player& player, const RunState& state, const char* child,
                    std::function<std::vector<std::string>()> keys, size_t index, std::function<void(const std::string&)> after) {
    auto thumbnail = std::make_shared<std::optional<Thumbnail>>();
    auto tooltip = std::make_shared<std::string>();
    const std::string what = std::string("thumbnail ") + std::to_string(index) + " of \"" + child + "\"";
    script
        .PointAtGui(
            [&state, child, keys, index, thumbnail]() -> std::optional<glm::vec2> {
                *thumbnail = ThumbnailOf(*state.menu, child, keys(), index);
                if (!*thumbnail) return std::nullopt;
                return (*thumbnail)->centre;
            },
            ARMY_BUILDER, what, [thumbnail] { return *thumbnail ? (*thumbnail)->id : 1u; })
        // A tooltip sizes itself to its text in its second frame.
        .Wait(1)
        .Do([tooltip] { *tooltip = TooltipText(); })
        .ClickHere()
        .Do([after, tooltip] { after(*tooltip); });
    (void)player;
}

}  // namespace

void AddMenuSteps(Scenario& run, Player& player, RunState& state) {
    run.AddStep("menu loads the shipped module", 10, [&](Scenario::Frame& f) {
        state.menu = dynamic_cast<MainMenu*>(f.top);
        if (!run.Check(state.menu != nullptr, "the first activity is the main menu")) return false;
        // The GUI sizes new windows in their first frames; the thumbnails animate from the third.
        if (f.frame < 3) return false;
        player.Start(f.engine);
        const MainMenu& menu = *state.menu;
        run.Check(run.LogCount("CLIENT INFO: Hello!!!\n") == 1, "the menu greets once");
        run.Check(state.menu->GetModule().GetDivisions().size() == 17, "the module's 17 division records are loaded");
        run.Check(state.menu->GetModule().GetProceduralMaps().count("Maps/Procedural/Forest.json") == 1, "the forest map template is loaded");
        run.Check(menu.GetStartHorn().has_value(), "the battle horn is known");
        run.Check(menu.GetArmies().size() == 1 && menu.GetArmies()[0].GetDivisions().empty(), "the army builder starts with one empty army");
        run.Check(MenuMusicPlaying(f.engine, menu), "the menu music plays");
        state.menu_tracks = Sorted(menu.GetPlaylist().m_tracks);
        run.Screenshot(f.engine, "menu");
        return true;
    });

    player.AddStep("\"Army Builder\": a thumbnail adds its division, a click in the army removes that entry", 120,
                   [&](Scenario::Frame&, InputScript& script) {
        const auto module_keys = [&state] { return ModuleKeys(*state.menu); };
        const auto army_keys = [&state] { return state.menu->GetArmies().at(0).GetDivisions(); };
        // Two thumbnails of the module's list, in different rows: each adds its own division, once.
        for (const size_t index : {size_t{2}, size_t{6}}) {
            ClickThumbnail(script, player, state, MODULE_LIST, module_keys, index, [&run, &state, index](const std::string& tooltip) {
                const std::vector<std::string> keys = ModuleKeys(*state.menu);
                const std::vector<std::string>& army = state.menu->GetArmies().at(0).GetDivisions();
                run.Check(!army.empty() && army.back() == keys.at(index), "the thumbnail adds its own division to the open army");
                run.Check(!army.empty() && DivisionName(*state.menu, army.back()) == tooltip,
                          "the division added is the one the thumbnail's tooltip names (\"" + tooltip + "\")");
                run.Check(army.size() == (index == 2 ? 1u : 2u), "one click, one entry");
            });
        }
        // The army's first entry: clicking it removes exactly that one.
        ClickThumbnail(script, player, state, ARMY_LIST, army_keys, 0, [&run, &state](const std::string& tooltip) {
            const std::vector<std::string> keys = ModuleKeys(*state.menu);
            run.Check(state.menu->GetArmies().at(0).GetDivisions() == std::vector<std::string>{keys.at(6)},
                      "a click in the army removes exactly that entry");
            run.Check(tooltip == DivisionName(*state.menu, keys.at(2)), "the entry clicked was the one its tooltip named");
        });
    });

    player.AddStep("\"Add army\", then \"Delete army\" deletes the open tab's army", 60, [&](Scenario::Frame&, InputScript& script) {
        script.ClickLabel(ARMY_BUILDER, "Add army").Wait(1).Do([&] {
            const auto& armies = state.menu->GetArmies();
            run.Check(armies.size() == 2 && armies[1].GetDivisions().empty() && armies[1].m_ai, "\"Add army\" adds an empty army with its AI on");
            run.Check(!FindLabel(ARMY_BUILDER, "Army 1").empty(), "its tab \"Army 1\" is drawn");
        });
        // "Army 0", the open tab, holds the division left from the step before.
        script.ClickLabel(ARMY_BUILDER, "Delete army").Do([&] {
            const auto& armies = state.menu->GetArmies();
            run.Check(armies.size() == 1 && armies[0].GetDivisions().empty() && armies[0].m_ai,
                      "\"Delete army\" deletes the army whose tab is open, not the other");
            run.Check(run.LogCount("CLIENT DEBUG: Deleting Army 0\n") == 1, "the deletion is logged");
        });
        script.ClickLabel(ARMY_BUILDER, "Delete army").Do([&] { run.Check(state.menu->GetArmies().empty(), "the last army is deleted too"); });
    });

    player.AddStep("\"Start simulation\" without armies: \"VICTORY!\", \"Continue\", the debug menu's \"Exit\"", 120,
                   [&](Scenario::Frame& f, InputScript& script) {
        Engine& engine = f.engine;
        script.ClickLabel(ARMY_BUILDER, "Start simulation")
            .Until([&] { return dynamic_cast<FieldSimClient*>(player.Top()) != nullptr; }, 3, "the battle screen is on top");
        player.Resize(script, EMPTY_BATTLE_WIDTH, EMPTY_BATTLE_HEIGHT);
        player.ZoomIn(script, EMPTY_BATTLE_ZOOM_NOTCHES);
        script.UntilWithin([&] { return player.Battle() != nullptr && player.Battle()->IsBattleOver(); }, 10, std::chrono::seconds(5),
                           "a battle without armies is decided")
            // The results window sizes itself to its text from its second frame on.
            .Wait(1)
            .Do([&] {
                const FieldSimClient& battle = *player.Battle();
                // Decided in its first tick, while the start horn sounds: no outcome track cuts it short.
                CheckResults(run, engine, battle, "results_no_armies", false);
                run.Check(battle.IsVictory(), "no armies: a victory");
            })
            .ClickLabel("Battle Results", "Continue")
            .Wait(1)
            .Do([&] {
                const FieldSimClient& battle = *player.Battle();
                run.Check(!WindowShown("Battle Results"), "\"Continue\" closes the results");
                run.Check(battle.IsBattleContinued() && !battle.GetServer().TestFlags(SIM_PAUSED), "\"Continue\" lets the battle run on");
            })
            .UntilWithin([&] { return player.Battle() != nullptr && player.Battle()->GetServer().GetTick() >= 3; }, 60, std::chrono::seconds(5),
                         "the battle runs on")
            .Do([&] { run.Check(!WindowShown("Battle Results"), "the results never come back"); })
            .ClickLabel("Debug Menu", "Exit")
            .Until([&] { return player.Top() == state.menu; }, 3, "the debug menu's \"Exit\" returns to the menu")
            .Do([&] { run.Check(MenuMusicPlaying(engine, *state.menu), "the menu music restarts"); });
        player.Resize(script, MENU_WIDTH, MENU_HEIGHT);
    });

    player.AddStep("\"1v1\" starts two armies of 22 divisions", 30, [&](Scenario::Frame&, InputScript& script) {
        script.ClickLabel("Options", "1v1")
            .Until([&] { return dynamic_cast<FieldSimClient*>(player.Top()) != nullptr; }, 3, "the battle screen is on top")
            .Do([&] { CheckOneVersusOneArmies(run, state.menu->GetArmies()); });
    });
}
