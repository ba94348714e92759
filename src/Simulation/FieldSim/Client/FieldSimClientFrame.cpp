// One frame of the battle screen: the event loop, the windows in their order, and the two stage
// windows (deployment and results) with their button bodies.
#include <imgui.h>

#include "Engine/Engine.h"
#include "Engine/GuiUtils.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Client/OpeningWindows.h"

namespace {
// ImGui keys a window by its title, so this one string keeps the results window the same window
// every frame.
constexpr const char* RESULTS_TITLE = "Battle Results";
// These flags are shared by both stage windows: the player cannot drag or fold them. Their
// placement is never saved, so the code's position each frame decides where they stand.
constexpr ImGuiWindowFlags STAGE_WINDOW_FLAGS =
    ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
}  // namespace

void FieldSimClient::ProcessInputAndUI() {
    // The events come first so that m_keys and the wheel zoom hold this frame's input before any
    // window reads them. After a quit, nothing else runs.
    if (!PollEvents()) return;
    if (m_show_deployment) DrawDeploymentStage();
    if (m_show_debug_menu) DrawDebugMenu();
    // The deck is drawn before the minimap because DrawMinimap places itself right of the
    // m_deck_rect this call sets.
    DrawDivisionDeck();
    HandleOrders();
    DrawMinimap();
    if (m_battle_over && !m_battle_continued) DrawBattleResults();
    PanWithKeyboard();
    // The listener follows the camera's centre on the z = 0 plane, after the keyboard pan of this
    // frame.
    const glm::vec2 centre = m_camera.GetCenter();
    m_engine->GetAudio().SetListenerPosition(glm::vec3(centre.x, centre.y, 0.0f));
}

bool FieldSimClient::PollEvents() {
    // The key edges left from the last frame are dropped, so m_keys holds only this frame's
    // presses.
    m_keys.Clear();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Each event reaches the engine and the key collector before the switch, the quit event
        // included.
        m_engine->ForwardEvent(event);
        m_keys.Collect(event);
        switch (event.type) {
            case SDL_QUIT:
                m_engine->Quit();
                // Returning here leaves any later queued events for the next poll.
                return false;
            case SDL_WINDOWEVENT:
                // Only resize events touch the viewport and the camera; other window events fall
                // through.
                if (Engine::IsResize(event)) {
                    m_engine->UpdateViewport();
                    m_camera.Resize(static_cast<float>(m_engine->GetWidth()), static_cast<float>(m_engine->GetHeight()));
                }
                break;
            case SDL_MOUSEWHEEL:
                HandleWheel(static_cast<float>(event.wheel.y));
                break;
            default:
                break;
        }
    }
    return true;
}

// --- Deployment -------------------------------------------------------------------------------------

void FieldSimClient::DrawDeploymentStage() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Rect place = DeploymentWindowRect({display.x, display.y}, DeploymentWindowWidth());
    const glm::vec2 centre = place.Center();
    ImGui::SetNextWindowPos(ImVec2(centre.x, centre.y), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(place.Width(), place.Height()));
    // End runs whether or not Begin returned true, as ImGui requires.
    if (ImGui::Begin(DEPLOYMENT_TITLE, nullptr, STAGE_WINDOW_FLAGS)) {
        if (AlignedButton("Done", 0.5f)) FinishDeployment();
    }
    ImGui::End();
}

void FieldSimClient::FinishDeployment() {
    m_show_deployment = false;
    // With instant re-form off, HandleOrders hands OrderState normal re-form commands from now on.
    m_instant_reform = false;
    // Clearing both flags lets the world tick again and leave its deployment rules.
    m_server.ClearFlags(SIM_PAUSED);
    m_server.ClearFlags(SIM_DEPLOYMENT);
}

// --- Results ----------------------------------------------------------------------------------------

void FieldSimClient::DrawBattleResults() {
    CenterNextWindow();
    ImGui::Begin(RESULTS_TITLE, nullptr, STAGE_WINDOW_FLAGS);
    ImGui::TextUnformatted(m_victory ? "VICTORY!" : "DEFEAT!");
    if (ImGui::Button("Exit")) ExitBattle();
    ImGui::SameLine();
    if (ImGui::Button("Continue")) ContinueBattle();
    ImGui::End();
    PlayResultsMusicOnce();
}

void FieldSimClient::PlayResultsMusicOnce() {
    if (m_results_music_played) return;
    Audio& audio = m_engine->GetAudio();
    // When the outcome has no track, nothing plays, but the playlist is still emptied and the flag
    // still set, so no later frame tries again.
    const std::optional<u32>& track = m_victory ? m_victory_track : m_defeat_track;
    if (track) audio.PlayTrack(*track);
    // Hands the audio an empty MusicPlaylist in place of the battle's list.
    audio.UpdatePlaylist(MusicPlaylist{});
    m_results_music_played = true;
}

// Only a flag is set: the rest of this frame still runs, including windows drawn after the button.
void FieldSimClient::ExitBattle() { m_flags |= ACTIVITY_FINISHED; }

void FieldSimClient::ContinueBattle() {
    // This flag keeps ProcessInputAndUI from drawing the results again. Clearing SIM_PAUSED
    // resumes the ticks that CheckBattleEnd stopped.
    m_battle_continued = true;
    m_server.ClearFlags(SIM_PAUSED);
}
