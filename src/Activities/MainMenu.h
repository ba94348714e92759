#pragma once
// The first activity and the bottom of the activity stack for the whole run: owns the game data, plays
// the menu music, lets the player compose armies ("Army Builder") and starts battles, the two debug
// battles and the map-generator tool ("Options").
//
// Button bodies are named methods, called by the buttons.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Activities/ArmyRoster.h"
#include "Audio/MusicPlaylist.h"
#include "Engine/IActivity.h"
#include "Engine/Types.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

class Engine;

// The title of the message that tells why a battle was not started.
inline constexpr const char* BATTLE_REFUSED_TITLE = "Battle not started";

class MainMenu : public IActivity {
public:
    // Logs "CLIENT INFO: Hello!!!" and starts with one default army. The module is empty until LoadModule.
    explicit MainMenu(Engine* engine);
    ~MainMenu() override = default;
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    void Update() override {}
    // Events, the "Options" window, then the "Army Builder" window.
    void ProcessInputAndUI() override;
    void Render() override {}
    // Back from a battle or the map tool: battle ambience off, menu music restarted in a new order.
    void OnResume() override;
    void OnExit() override {}

    // Loads the module with the engine's audio, then the menu music and the battle horn; the loader's
    // error text, or nothing. Without "main_menu" sounds the menu runs silently.
    std::optional<std::string> LoadModule(const std::filesystem::path& path);

    // --- Button bodies ---------------------------------------------------------------------------------
    // "Start simulation": army 0 becomes the player's (AI off), and a battle on the module's forest
    // template is pushed with the horn. Without that template: "CLIENT ERROR: " and nothing is pushed.
    // Armies with more soldiers, divisions and armies than a battle's registry holds are refused before
    // anything is built: "CLIENT ERROR: " with the reason, shown on screen too, and the menu stays.
    // True when a battle was pushed.
    bool StartBattle();
    // "Stress test" / "1v1": the army list is replaced by the fixed composition, then StartBattle.
    bool StartDebugBattle(DebugBattle battle);
    // "Field Map Generator": pushes the map tool; without the forest template "CLIENT ERROR: " and
    // nothing is pushed. True when pushed.
    bool OpenMapTool();
    // "Add army": a default army (team 0, position (0, 0), no divisions, AI on).
    void AddArmy();
    // "Delete army": the army whose tab was open in the previous frame, if any.
    void DeleteSelectedArmy();
    // "Exit": the engine pops the menu; with the stack empty the program ends.
    void Exit();

    // The two windows, drawn by ProcessInputAndUI side by side (Activities/MenuLayout.h): Options opens
    // in the top-left corner, the builder stands beside it.
    void DrawOptions();
    void DrawArmyBuilder();
    // The width Options opens with: its widest content, the commit, the audio panel or the module's
    // keys, whichever sections are open.
    float OptionsFirstWidth() const;
    // The message of a refused start, until the player closes it.
    void DrawRefusal();

    // --- State, read by tools, tests and the end-to-end harness -----------------------------------------
    Module& GetModule() { return m_module; }
    std::vector<ArmyBuilder>& GetArmies() { return m_armies; }
    const std::vector<ArmyBuilder>& GetArmies() const { return m_armies; }
    i32 GetSelectedArmy() const { return m_selected_army; }
    const MusicPlaylist& GetPlaylist() const { return m_playlist; }
    std::optional<u32> GetStartHorn() const { return m_start_horn; }

private:
    // One bordered list of division buttons; returns the index of the entry clicked in this frame.
    template <class Keys>
    std::optional<u64> DrawDivisionButtons(const char* id, const Keys& keys, float width);

    Module m_module;
    std::vector<ArmyBuilder> m_armies;
    i32 m_selected_army = -1;
    MusicPlaylist m_playlist;
    std::optional<u32> m_start_horn;
    std::optional<std::string> m_refusal;  // why the last start was refused; shown until closed
};
