// The main menu.
//
// Index
//   - Creation and loading (CreateBaseActivity, MainMenu::MainMenu, MainMenu::LoadModule)
//   - Frame and resume (ProcessInputAndUI, OnResume)
//   - Button bodies (StartBattle, StartDebugBattle, OpenMapTool, AddArmy, DeleteSelectedArmy, Exit)
//   - Windows ("Options", "Army Builder" with its two division lists, the refusal of a start)
#include "Activities/MainMenu.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "Activities/AnimatedThumbnail.h"
#include "Activities/BattleMapTemplate.h"
#include "Activities/FieldSimMapGeneratorClient.h"
#include "Activities/MenuLayout.h"
#include "BuildInfo.h"
#include "ECS/Entity.h"
#include "Engine/Engine.h"
#include "Engine/GuiUtils.h"
#include "Engine/Log.h"
#include "Renderer/SpriteSheet.h"
#include "Renderer/SpriteSheetDB.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"

namespace {

// A path relative to the working directory, used both for loading and for the directory check
// after a failed load.
constexpr const char* MODULE_DIR = "Modules/Vanilla";
// Key into the module's activity sounds; 487 names an event track inside that entry.
constexpr const char* MENU_SOUNDS = "main_menu";
constexpr const char* START_HORN = "start_field_battle_horn";
constexpr float THUMBNAIL_SIZE = 64.0f;
// Multiplies the clock's step threshold, so 4 means a new frame about every 0.133 s; a larger
// value animates more slowly.
constexpr float THUMBNAIL_SPEED = 4.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation and loading
// ---------------------------------------------------------------------------------------------

IActivity* CreateBaseActivity(Engine& engine) {
    // The menu is created before loading because LoadModule reaches the audio through m_engine. On
    // any load error it is deleted and null is returned.
    auto* menu = new MainMenu(&engine);
    if (const auto error = menu->LoadModule(std::filesystem::path(MODULE_DIR))) {
        Log("CLIENT ERROR: error loading module: %s\n", error->c_str());
        // Started from anywhere but the directory that holds the game's data (the home directory, say),
        // the game finds no module at all: say where it looked and where it runs from.
        std::error_code ignored;
        // The error_code overloads keep filesystem failures from throwing. The hint is logged only
        // when the directory is absent; any other load error gets the loader's text alone.
        if (!std::filesystem::is_directory(MODULE_DIR, ignored)) {
            const std::string searched = std::filesystem::current_path(ignored).string();
            Log("CLIENT ERROR: There is no %s in the working directory %s: start the game from the repository "
                "root, as scripts/run.sh does\n",
                MODULE_DIR, searched.c_str());
        }
        delete menu;
        return nullptr;
    }
    return menu;
}

MainMenu::MainMenu(Engine* engine) : IActivity(engine) {
    Log("CLIENT INFO: Hello!!!\n");
    // Gives the builder one tab to show from the first frame.
    m_armies.emplace_back();
}

std::optional<std::string> MainMenu::LoadModule(const std::filesystem::path& path) {
    Audio& audio = m_engine->GetAudio();
    // A load error returns before any sound is touched, so the playlist is neither updated nor
    // started.
    if (auto error = m_module.Load(path, audio)) return error;

    const auto& sounds = m_module.GetActivitySounds();
    if (const auto it = sounds.find(MENU_SOUNDS); it != sounds.end()) {
        // Copies the playlist; the horn is set only when its event track is found and otherwise
        // stays empty, so StartBattle plays nothing.
        m_playlist = it->second.music_playlist;
        if (const auto horn = it->second.event_tracks.find(START_HORN); horn != it->second.event_tracks.end()) {
            m_start_horn = horn->second;
        } else {
            Log("CLIENT WARN: Could not find event sound %s\n", START_HORN);
        }
    } else {
        Log("CLIENT WARN: Could not find sounds for main menu.\n");
    }
    // Runs even when the sounds are missing, with the playlist m_playlist holds at that point.
    audio.UpdatePlaylist(m_playlist);
    audio.StartPlaylist();
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Frame and resume
// ---------------------------------------------------------------------------------------------

void MainMenu::ProcessInputAndUI() {
    SDL_Event event;
    // Every event is forwarded before it is checked. A quit returns at once, without drawing the
    // windows in that frame.
    while (SDL_PollEvent(&event)) {
        m_engine->ForwardEvent(event);
        if (event.type == SDL_QUIT) {
            m_engine->Quit();
            return;
        }
        if (Engine::IsResize(event)) m_engine->UpdateViewport();
    }
    DrawOptions();
    DrawArmyBuilder();
    // Drawn after the buttons that can set m_refusal, so the message opens in the same frame as
    // the refused click.
    DrawRefusal();
}

void MainMenu::OnResume() {
    Audio& audio = m_engine->GetAudio();
    // Shuffled before UpdatePlaylist, so the restarted music plays in a new order. Ambience and
    // the current track are stopped first, so nothing from the battle keeps playing.
    m_playlist.Shuffle();
    audio.RemoveAmbience();
    audio.StopTrack();
    audio.UpdatePlaylist(m_playlist);
    audio.StartPlaylist();
}

// ---------------------------------------------------------------------------------------------
// Button bodies
// ---------------------------------------------------------------------------------------------

bool MainMenu::StartBattle() {
    // AI is switched off before the size check, so army 0 stays AI-off in the list even when the
    // start is refused.
    PrepareArmiesForBattle(m_armies);
    // Counted before building: a registry that runs out of entities mid-build ends the program.
    if (const u64 needed = BattleEntityCount(m_armies, m_module); needed > ecs::max_index) {
        m_refusal = "The battle was not started: its soldiers, divisions and armies come to " + std::to_string(needed) +
                    ", and a battle holds at most " + std::to_string(ecs::max_index) + ".\nRemove divisions to start it.";
        Log("CLIENT ERROR: Battle too large: %llu soldiers, divisions and armies, at most %u\n",
            static_cast<unsigned long long>(needed), ecs::max_index);
        return false;
    }
    // Looked up only after the size check, so a refused start logs just the size error.
    const MapProceduralBuilder* map = FindBattleMapTemplate(m_module);
    if (map == nullptr) return false;
    // The battle keeps its own copy of the template; the module's record is never edited.
    const MapProceduralBuilder builder = *map;
    m_engine->PushActivity(new FieldSimClient(*m_engine, m_module, m_armies, builder));
    if (m_start_horn) m_engine->GetAudio().PlayTrack(*m_start_horn);
    return true;
}

bool MainMenu::StartDebugBattle(DebugBattle battle) {
    // The user's armies are replaced, and m_selected_army may still hold an index past the new
    // list; DeleteArmy bounds-checks it.
    m_armies = DebugBattleArmies(battle);
    return StartBattle();
}

bool MainMenu::OpenMapTool() {
    // Checked here so the tool is only constructed when the template exists, and its own fallback
    // of closing itself is not reached.
    if (FindBattleMapTemplate(m_module) == nullptr) return false;
    m_engine->PushActivity(new FieldSimMapGeneratorClient(*m_engine, m_module));
    return true;
}

void MainMenu::AddArmy() {
    m_armies.emplace_back();
}

void MainMenu::DeleteSelectedArmy() {
    // m_selected_army comes from the previous frame's tab bar, and is -1 when no tab was open.
    DeleteArmy(m_armies, m_selected_army);
}

void MainMenu::Exit() {
    m_flags |= ACTIVITY_FINISHED;
}

// ---------------------------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------------------------

namespace {
// QM_COMMIT_ID comes from BuildInfo.h and is appended after the "commit: " prefix.
std::string CommitLine() { return std::string("commit: ") + QM_COMMIT_ID; }
}  // namespace

float MainMenu::OptionsFirstWidth() const {
    // The widest of the commit text, the audio panel and the module info, turned into a window
    // extent by FirstUseWindowExtent.
    const float content = std::max({ImGui::CalcTextSize(CommitLine().c_str()).x, Audio::DebugPanelWidth(), m_module.InfoWidth()});
    return FirstUseWindowExtent({content, 0.0f}).x;
}

void MainMenu::DrawOptions() {
    // As tall as the GUI finds it at first.
    const std::string commit = CommitLine();
    ImGui::SetNextWindowPos(ImVec2(OPTIONS_FIRST_POS.x, OPTIONS_FIRST_POS.y), ImGuiCond_FirstUseEver);
    // Both settings apply only when ImGui has no saved state for "Options". A height of 0 lets
    // ImGui fit the height to the content.
    ImGui::SetNextWindowSize(ImVec2(OptionsFirstWidth(), 0.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Options")) {
        ImGui::TextUnformatted(commit.c_str());
        if (ImGui::Button("Exit")) Exit();
        ImGui::Separator();
        // The battle and tool sections open by default; "Audio" starts collapsed.
        if (ImGui::CollapsingHeader("Debug Battles", ImGuiTreeNodeFlags_DefaultOpen)) {
            if (ImGui::Button("Stress test")) StartDebugBattle(DebugBattle::STRESS_TEST);
            if (ImGui::Button("1v1")) StartDebugBattle(DebugBattle::ONE_V_ONE);
        }
        if (ImGui::CollapsingHeader("Tools", ImGuiTreeNodeFlags_DefaultOpen)) {
            if (ImGui::Button("Field Map Generator")) OpenMapTool();
        }
        if (ImGui::CollapsingHeader("Audio")) m_engine->GetAudio().DrawDebugPanel();
        m_module.DrawInfo();
    }
    ImGui::End();
}

void MainMenu::DrawArmyBuilder() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Recomputed every frame from the display size and Options' first width. Set with
    // ImGuiCond_Always and no move or resize, it follows window resizes.
    const MenuWindowPlace place = ArmyBuilderPlace({display.x, display.y}, OptionsFirstWidth());
    ImGui::SetNextWindowPos(ImVec2(place.pos.x, place.pos.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(place.size.x, place.size.y), ImGuiCond_Always);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse;
    if (ImGui::Begin("Army Builder", nullptr, flags)) {
        if (ImGui::Button("Start simulation")) StartBattle();
        ImGui::Separator();
        if (ImGui::Button("Add army")) AddArmy();
        // The index is the tab open in the previous frame: the tab bar comes after this button.
        if (ImGui::Button("Delete army")) DeleteSelectedArmy();

        if (ImGui::BeginTabBar("MyTabBar")) {
            // Reset on each frame the bar is drawn and left at -1 when no tab item is open. If the
            // bar is not drawn, the previous value stays.
            m_selected_army = -1;
            for (u64 i = 0; i < m_armies.size(); ++i) {
                // BeginTabItem is true only for the open tab, so only that army's lists are drawn.
                // Labels follow the index.
                if (!ImGui::BeginTabItem(ArmyTabLabel(i).c_str())) continue;
                m_selected_army = static_cast<i32>(i);
                ArmyBuilder& army = m_armies[i];

                ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, 5.0f);
                // Pointers to the module's keys are rebuilt each frame. The module's table is not
                // changed while they are in use.
                std::vector<const std::string*> module_keys;
                module_keys.reserve(m_module.GetDivisions().size());
                for (const auto& [key, division] : m_module.GetDivisions()) module_keys.push_back(&key);
                // The module list takes half the free width. The army list, given width 0, fills
                // the rest of the row.
                const float half = ImGui::GetContentRegionAvail().x * 0.5f;
                if (const auto added = DrawDivisionButtons("item_list", module_keys, half)) {
                    // One copy of the clicked division is appended to the open army.
                    army.AddDivision(*module_keys[*added], 1);
                }
                ImGui::SameLine();
                std::vector<const std::string*> army_keys;
                army_keys.reserve(army.GetDivisions().size());
                for (const std::string& key : army.GetDivisions()) army_keys.push_back(&key);
                // Removed after the list is drawn, so the loop never runs past the list's new end.
                if (const auto removed = DrawDivisionButtons("army_divisions", army_keys, 0.0f)) {
                    // The index refers to the army's own list, because army_keys was filled in
                    // GetDivisions order.
                    army.RemoveDivision(*removed);
                }
                ImGui::PopStyleVar();
                ImGui::EndTabItem();
            }
            ImGui::EndTabBar();
        }
    }
    ImGui::End();
}

void MainMenu::DrawRefusal() {
    // Opened each frame m_refusal is set and the popup is closed; the IsPopupOpen check avoids
    // reopening it.
    if (m_refusal && !ImGui::IsPopupOpen(BATTLE_REFUSED_TITLE)) ImGui::OpenPopup(BATTLE_REFUSED_TITLE);
    if (!ImGui::BeginPopupModal(BATTLE_REFUSED_TITLE, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // value_or keeps the text call valid should the popup still be open after m_refusal was reset.
    ImGui::TextUnformatted(m_refusal.value_or("").c_str());
    if (ImGui::Button("OK")) {
        m_refusal.reset();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

template <class Keys>
std::optional<u64> MainMenu::DrawDivisionButtons(const char* id, const Keys& keys, float width) {
    std::optional<u64> clicked;
    ImGui::BeginChild(id, ImVec2(width, 0.0f), true);
    const ImGuiStyle& style = ImGui::GetStyle();
    // A thumbnail plus frame padding on both sides; for example, 64 + 2 × 4 = 72 with a padding of
    // 4.
    const float button_width = THUMBNAIL_SIZE + 2.0f * style.FramePadding.x;
    const float right_edge = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const SpriteSheetDB& sheets = m_module.GetSpriteSheets();
    bool first = true;
    for (u64 i = 0; i < keys.size(); ++i) {
        const auto division = m_module.GetDivisions().find(*keys[i]);
        // Keys the module does not know are skipped, yet i keeps counting, so a returned index
        // still points into keys.
        if (division == m_module.GetDivisions().end()) continue;
        const i32 sheet_index = division->second.GetAgentBuilder().GetSpriteSheetIndex();
        // Divisions with an out-of-range sheet index, a null sheet or no thumbnail get no button.
        if (sheet_index < 0 || static_cast<u64>(sheet_index) >= sheets.Size()) continue;
        const SpriteSheet* sheet = sheets.GetSheetPtr(sheet_index);
        const auto& thumbnail = sheets.GetThumbnail(sheet_index);
        if (sheet == nullptr || !thumbnail) continue;

        // Stays on the same row only if the next button fits. With the last item ending at 300,
        // spacing 8 and width 72, 380 is below a right edge of 400, so SameLine is called.
        if (!first && ImGui::GetItemRectMax().x + style.ItemSpacing.x + button_width < right_edge) ImGui::SameLine();
        first = false;
        // The index ID keeps buttons apart when they show the same division, such as one key held
        // twice by an army.
        ImGui::PushID(static_cast<int>(i));
        const std::string name = division->second.GetName();
        // If several buttons report a click, the last one drawn wins.
        if (DrawAnimatedImageButton(name.c_str(), sheet, *thumbnail, THUMBNAIL_SIZE, THUMBNAIL_SPEED)) clicked = i;
        ImGui::PopID();
    }
    ImGui::EndChild();
    return clicked;
}
