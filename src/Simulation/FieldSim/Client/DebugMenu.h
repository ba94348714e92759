#pragma once
// The battle screen's "Debug Menu" window: run controls (pause, single tick, fast forward, exit), the
// camera, the selection mode and the world's debug layers, the timing graphs, and inspectors for the
// selected agent, the selected division, the command queue and the audio service.
//
// Sections, top to bottom: "FPS"/"Dt"/"Tick" texts | "Pause" or "Unpause" + "Tick" | "Fast forward >>>" |
// "Exit" | "Camera" | "Control Options" | "Draw Options" | "Graphs" | "Agent" | "Division" | "Cmd Queue" |
// "Audio".
#include <glm/vec2.hpp>

#include <optional>
#include <span>
#include <utility>

#include "ECS/Entity.h"
#include "ECS/Registry.h"
#include "Engine/Rect.h"
#include "Simulation/FieldSim/Client/DebugGraphs.h"
#include "Simulation/FieldSim/Client/RingBuffer.h"
#include "Simulation/FieldSim/Server/ServerStats.h"

class Audio;
class Camera;
class FieldSimServer;

inline constexpr const char* DEBUG_MENU_TITLE = "Debug Menu";
inline constexpr float DEBUG_MENU_MARGIN = 8.0f;  // from the display's edges and the other windows, where it opens
inline constexpr const char* CONTROL_OPTIONS_HEADER = "Control Options";
inline constexpr const char* DIVISION_HEADER = "Division";
inline constexpr const char* AUDIO_HEADER = "Audio";

// What the battle screen lends the window for one frame.
struct DebugMenuFrame {
    FieldSimServer& server;     // tick, flags (switched here), command queue, registry (agent edits)
    Camera& camera;             // shown and changed by "Pixel perfect"
    Audio* audio = nullptr;     // its debug panel under "Audio"; none leaves the section empty
    float fps = 0.0f;           // Engine::GetFPS
    float dt_ms = 0.0f;         // Engine::GetDeltaTime
    std::pair<float, float> frame_times{0.0f, 0.0f};  // Engine::GetFrameTimes of this frame
    const RingBuffer<ServerStats>& stats;             // m_stats, sampled after every tick
    RingBuffer<FrameSample>& frame_samples;           // m_frame_times, one sample per frame the window is open
    std::span<const ecs::entity> selected_agents;     // m_selected_agents
    std::span<const ecs::entity> selected_divisions;  // m_selected_div_ids
    bool& fast_forward;     // m_fast_forward, "Fast forward >>>"
    bool& select_agents;    // m_select_agents, "Select agents"
    bool& select_all_divs;  // m_select_all_divs, "Select all divs"
    // The windows the battle opens with (OpeningWindowRects) and the pointer, when the GUI knows where it
    // is: the window opens clear of them the first time. In the battle's first frame with the window
    // (`opening`), a place remembered from before (the saved layout, an earlier battle) is kept only where
    // it covers none of those windows: one saved on a smaller screen stood over "Done".
    std::span<const Rect> opening_windows = {};
    std::optional<glm::vec2> pointer = {};
    bool opening = false;
};

// What the window asks of the battle screen that it cannot do itself.
struct DebugMenuResult {
    bool exit = false;  // "Exit": finish the battle screen (set ACTIVITY_FINISHED)
};

// The window, every frame while `open` (m_show_debug_menu) is set; its close button clears `open`.
// Flag switches go straight to the world; "Random GoTo" pushes its orders to the world too. The plots
// keep the user's zoom across frames, so the battle screen keeps `plots` for the battle.
DebugMenuResult DrawDebugMenu(bool& open, DebugGraphPlots& plots, const DebugMenuFrame& frame);

// The "Control Options" and "Draw Options" headers. Returns true when "Random GoTo" (shown while at least
// one agent is selected) was pressed.
bool DrawOptions(FieldSimServer& server, std::span<const ecs::entity> selected_agents, bool& select_agents, bool& select_all_divs);

// Under the "Division" header: the last selected division's component, read only, when it is one.
void DrawDivisionInspector(std::span<const ecs::entity> selected_divisions, const ecs::registry& reg);
