/*
 * Checks on what the game shows and what its world holds: the menu's music, whether an ImGui
 * window is up, the battle's outcome read from the armies in the registry, the "Battle Results"
 * screen, and the armies "1v1" builds. The predicates return bools for the steps to test.
 * CheckResults and CheckOneVersusOneArmies record their findings through Scenario::Check.
 */
#include "RunChecks.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "Activities/MainMenu.h"
#include "Audio/AudioFSM.h"
#include "Engine/Engine.h"
#include "Scenario.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Server/Entities/Army/Army.h"
#include "support/GuiReadback.h"

bool MenuMusicPlaying(Engine& engine, const MainMenu& menu) {
    const AudioFSM& fsm = engine.GetAudio().GetFSM();
    // Both track lists are compared as sorted copies, so order is ignored but repeats count:
    // {2,1,1} matches {1,1,2} but not {1,2}. An empty menu playlist never counts as playing.
    return fsm.GetState() == StateTag::PLAYING_PLAYLIST && !menu.GetPlaylist().Empty() &&
           Sorted(fsm.GetContext().playlist.m_tracks) == Sorted(menu.GetPlaylist().m_tracks);
}

bool WindowShown(const char* title) {
    const ImGuiWindow* window = ImGui::FindWindowByName(title);
    // A window that was never created is null; Active tells whether it was submitted in the latest
    // frame.
    return window != nullptr && window->Active;
}

bool WorldSaysVictory(const FieldSimClient& battle) {
    const ecs::registry& reg = battle.GetServer().GetRegistry();
    bool player_dead = false;
    bool enemy_alive = false;
    for (const ecs::entity e : reg.view<Army>()) {
        const Army& army = reg.get<Army>(e);
        // Team 0 is the player's, and its IsDead sets the flag directly. Any army on another team
        // that is still alive counts as an enemy left.
        if (army.GetTeam() == 0) player_dead = army.IsDead();
        else if (!army.IsDead()) enemy_alive = true;
    }
    // With no armies at all, both flags stay false, so the outcome is a victory.
    return !player_dead && !enemy_alive;
}

void CheckResults(Scenario& run, Engine& engine, const FieldSimClient& battle, const std::string& shot, bool track_expected) {
    const bool victory = WorldSaysVictory(battle);
    const std::string text = WindowText("Battle Results");
    const std::string said = victory ? "VICTORY!" : "DEFEAT!";
    const std::string other = victory ? "DEFEAT!" : "VICTORY!";
    // The text must contain the world's outcome and not the other word, so a window showing both
    // fails.
    run.Check(text.find(said) != std::string::npos && text.find(other) == std::string::npos,
              "\"Battle Results\" says " + said + " as the world's outcome is (it reads \"" + text + "\")");
    run.Check(battle.IsResultsMusicPlayed(), "the results asked for their music");
    const AudioFSM& fsm = engine.GetAudio().GetFSM();
    const std::optional<u32> track = victory ? battle.GetVictoryTrack() : battle.GetDefeatTrack();
    // Only the track is optional; the request for results music and the pause are checked every
    // time.
    if (track_expected)
        run.Check(track.has_value() && fsm.GetState() == StateTag::PLAYING_TRACK && fsm.GetTrack() == *track,
                  "the " + std::string(victory ? "victory" : "defeat") + " track plays");
    run.Check(battle.GetServer().TestFlags(SIM_PAUSED), "the decision pauses the battle");
    run.Screenshot(engine, shot);
}

void CheckOneVersusOneArmies(Scenario& run, const std::vector<ArmyBuilder>& armies) {
    std::vector<std::string> expected;
    const std::pair<const char*, int> composition[] = {
        {"Divisions/goblin.json", 7}, {"Divisions/human_spearman.json", 6}, {"Divisions/wolfs.json", 2},      {"Divisions/bears.json", 2},
        {"Divisions/human_archers.json", 1}, {"Divisions/goblin_slingers.json", 1}, {"Divisions/goblin.json", 3},
    };
    // This expands to 7+6+2+2+1+1+3 = 22 keys in order. Goblins appear in two separate runs, and
    // the vector comparison below depends on that order.
    for (const auto& [key, copies] : composition) expected.insert(expected.end(), static_cast<size_t>(copies), key);
    // Returning here keeps armies[0] and armies[1] in range below.
    if (!run.Check(armies.size() == 2, "\"1v1\" makes two armies (" + std::to_string(armies.size()) + ")")) return;
    for (const ArmyBuilder& army : armies) run.Check(army.GetDivisions() == expected, "each army has the 1v1's 22 divisions");
    run.Check(!armies[0].m_ai && armies[1].m_ai, "army 0 is the player's (AI off), army 1 the computer's");
}
