#pragma once
// The battle screen: owns one battle world, builds it from the menu's armies and a map template,
// copies what the screen shows out of the registry after every tick (step hooks), runs the deployment
// stage, takes the player's orders, draws the views and debug windows, and decides when the battle
// is over.
//
// Sections of this header: construction and the activity slots; step hooks; stage windows and button
// bodies; read-only state for tools and the end-to-end harness; private frame parts; fields.
//
// The implementation is split by concern:
//   FieldSimClient.cpp          construction, destruction, activity slots, step hooks
//   FieldSimClientFrame.cpp     one frame of input and windows, deployment and results windows
//   FieldSimClientOrders.cpp    selection and orders, camera controls
//   FieldSimClientViews.cpp     scene pass (rings, markers, order preview), deck and minimap
//   FieldSimClientDebug.cpp     the debug menu, fed with the screen's state for the frame
#include <SDL.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <vector>

#include "Audio/MusicPlaylist.h"
#include "ECS/Entity.h"
#include "ECS/Registry.h"
#include "Engine/Camera.h"
#include "Engine/GuiUtils.h"
#include "Engine/IActivity.h"
#include "Engine/Rect.h"
#include "Engine/Types.h"
#include "Simulation/FieldSim/Client/BattleKeys.h"
#include "Simulation/FieldSim/Client/BattleOrders.h"
#include "Simulation/FieldSim/Client/DebugGraphs.h"
#include "Simulation/FieldSim/Client/DeckEntry.h"
#include "Simulation/FieldSim/Client/DivisionMarker.h"
#include "Simulation/FieldSim/Client/OrderPreviewCache.h"
#include "Simulation/FieldSim/Client/RingBuffer.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"
#include "Simulation/FieldSim/Server/Entities/Division/Division.h"
#include "Simulation/FieldSim/Server/FieldSimServer.h"
#include "Simulation/FieldSim/Server/ServerStats.h"

class ArrowInstanceBuffer;
class ArrowRenderer;
class CircleInstanceBuffer;
class CircleRenderer;
class Engine;
class LineRenderer;
class MapProceduralBuilder;
class Module;

class FieldSimClient : public IActivity {
public:
    // --- Construction and the activity slots --------------------------------------------------------

    // Builds and starts a battle in its deployment stage; the caller pushes it with
    // Engine::PushActivity. The army list is copied into the world; the module must outlive the screen.
    FieldSimClient(Engine& engine, Module& module, const std::vector<ArmyBuilder>& armies, const MapProceduralBuilder& map_builder);
    ~FieldSimClient() override;
    FieldSimClient(const FieldSimClient&) = delete;
    FieldSimClient& operator=(const FieldSimClient&) = delete;

    // Steps the battle world (at most one tick per frame).
    void Update() override;
    // Polls the SDL events, draws the windows and takes the player's orders.
    void ProcessInputAndUI() override;
    // The world, then the selection rings, markers and the order preview.
    void Render() override;
    void OnResume() override {}
    // Frees the sound ids the world started.
    void OnExit() override;

    // --- Step hooks, run by the world after every tick in this order ---------------------------------

    // Decides victory or defeat once, and pauses the world when it does.
    void CheckBattleEnd(const ecs::registry& reg);
    void SampleServerStats(const ecs::registry& reg);
    // Dead divisions lose their card; the others' counts are refreshed.
    void UpdateDivisionDeck(const ecs::registry& reg);
    void UpdateSelectedDivisions(const ecs::registry& reg);
    // Positions of the green rings under the selected soldiers.
    void UpdateSelectedAgents(const ecs::registry& reg);
    void UpdateDivisionMarkers(const ecs::registry& reg);
    // The only road by which the battle's sounds reach the audio service.
    void ForwardSoundCommands(const ecs::registry& reg);

    // --- Stage windows and the bodies of their buttons ------------------------------------------------

    // "Deployment stage" with its "Done" button.
    void DrawDeploymentStage();
    // "Battle Results": "VICTORY!" or "DEFEAT!", "Exit" and "Continue"; plays the outcome's track once.
    void DrawBattleResults();

    // "Done": the full battle starts; orders become normal re-form commands.
    void FinishDeployment();
    // "Exit" (results window and debug menu): the engine pops the screen at the end of the frame.
    void ExitBattle();
    // "Continue": the battle runs on after its end; the results never come back.
    void ContinueBattle();
    // Ambience volume for the camera's current view: it fades out as the camera zooms out.
    float AmbienceVolume() const;
    // The same for a view of this size in world units: 1 - clamp(diagonal, 8, 256) / 256.
    static float AmbienceVolume(glm::vec2 view_size);

    // --- Read-only state (tools, tests and the end-to-end harness) -----------------------------------

    const FieldSimServer& GetServer() const { return m_server; }
    const Camera& GetCamera() const { return m_camera; }
    bool IsDeploying() const { return m_show_deployment; }
    bool IsBattleOver() const { return m_battle_over; }
    bool IsVictory() const { return m_victory; }
    bool IsBattleContinued() const { return m_battle_continued; }
    bool IsResultsMusicPlayed() const { return m_results_music_played; }
    bool IsDebugMenuShown() const { return m_show_debug_menu; }
    bool IsShowingMarkers() const { return m_show_markers; }
    bool IsFastForward() const { return m_fast_forward; }
    const std::vector<ecs::entity>& GetSelectedDivisions() const { return m_selected_div_ids; }
    const std::vector<ecs::entity>& GetSelectedAgents() const { return m_selected_agents; }
    const std::vector<Division>& GetSelectedDivisionCopies() const { return m_selected_divs; }
    const std::vector<glm::vec3>& GetSelectedPositions() const { return m_selected_positions; }
    const std::vector<DeckEntry>& GetDeck() const { return m_deck; }
    const std::vector<DivisionMarker>& GetMarkers() const { return m_markers; }
    // The selection box and the order arrow as the last frame left them.
    const BattleOrders& GetOrders() const { return m_orders; }
    const RingBuffer<ServerStats>& GetStatsSamples() const { return m_stats; }
    const RingBuffer<FrameSample>& GetFrameSamples() const { return m_frame_times; }
    const MusicPlaylist& GetPlaylist() const { return m_playlist; }
    std::optional<u32> GetVictoryTrack() const { return m_victory_track; }
    std::optional<u32> GetDefeatTrack() const { return m_defeat_track; }
    std::optional<u32> GetAmbience() const { return m_ambience; }
    // Where the deck and the minimap were drawn in the last frame (none when not drawn).
    const std::optional<Rect>& GetDeckRect() const { return m_deck_rect; }
    const std::optional<Rect>& GetMinimapRect() const { return m_minimap_rect; }

private:
    // Construction steps.
    void RegisterStepHooks();
    void BuildDivisionDeck();
    void StartBattleSounds();

    // Frame parts (FieldSimClientFrame.cpp): false when the quit event ended the frame.
    bool PollEvents();
    void PlayResultsMusicOnce();

    // Orders and camera (FieldSimClientOrders.cpp).
    void HandleOrders();
    // What the step hooks copy of the selection (the divisions and the rings), copied again at once: a
    // selection made while the world stands paused would otherwise show no rings until a tick.
    void RefreshSelection();
    // The same and the markers: an instant re-form moves the soldiers without a tick.
    void RefreshAfterInstantReform();
    void HandleWheel(float wheel_y);
    void PanWithKeyboard();

    // Views (FieldSimClientViews.cpp).
    void DrawDivisionDeck();
    void DrawMinimap();
    void RenderSelectedRings();
    void RenderMarkers();
    void RenderOrderPreview();
    glm::ivec2 ScreenSize() const;

    // Debug window (FieldSimClientDebug.cpp).
    void DrawDebugMenu();

    Module* m_module;
    FieldSimServer m_server;
    Camera m_camera;
    MouseDragTracker m_camera_drag;
    std::unique_ptr<LineRenderer> m_line_renderer;
    std::unique_ptr<CircleRenderer> m_circle_renderer;
    std::unique_ptr<CircleInstanceBuffer> m_circles;
    std::unique_ptr<ArrowInstanceBuffer> m_arrows;
    std::unique_ptr<ArrowRenderer> m_arrow_renderer;

    bool m_select_all_divs = false;
    bool m_select_agents = false;
    bool m_fast_forward = false;
    std::vector<ecs::entity> m_selected_agents;
    std::vector<ecs::entity> m_selected_div_ids;
    // The selection box and the order arrow, each a small state machine fed one frame of input.
    BattleOrders m_orders;
    BattleKeyEdges m_keys;

    RingBuffer<ServerStats> m_stats{GRAPH_SAMPLES};
    RingBuffer<FrameSample> m_frame_times{GRAPH_SAMPLES};
    DebugGraphPlots m_plots;  // the graphs keep the player's zoom for the battle

    std::vector<DeckEntry> m_deck;
    bool m_show_debug_menu = true;
    bool m_debug_menu_opened = false;  // drawn in this battle: the place it opened at is settled
    bool m_show_deployment = true;
    bool m_instant_reform = true;
    float m_map_width = 0.0f;
    bool m_battle_over = false;
    bool m_victory = false;
    bool m_battle_continued = false;
    std::vector<glm::vec3> m_selected_positions;
    std::vector<Division> m_selected_divs;
    u64 m_selected_divs_version = 0;  // bumped by every refresh of m_selected_divs (order preview cache)
    bool m_show_markers = false;
    std::vector<DivisionMarker> m_markers;
    OrderPreviewCache m_preview_cache;

    MusicPlaylist m_playlist;
    std::optional<u32> m_victory_track;
    std::optional<u32> m_defeat_track;
    std::optional<u32> m_ambience;
    bool m_results_music_played = false;

    std::optional<Rect> m_deck_rect;
    std::optional<Rect> m_minimap_rect;
};
