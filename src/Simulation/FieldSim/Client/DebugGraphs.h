#pragma once
// The debug menu's timing graphs: each plot draws some float fields of a ring of samples, oldest on the
// left, with x fixed to the ring's capacity and y starting at 0..33 ms (one tick and a little) until the
// user zooms.
#include <array>
#include <span>
#include <utility>

#include "Engine/Gui/LinePlot.h"
#include "Simulation/FieldSim/Client/RingBuffer.h"
#include "Simulation/FieldSim/Server/ServerStats.h"

inline constexpr const char* GRAPHS_HEADER = "Graphs";
inline constexpr const char* PLOT_SERVER_SYSTEM_STATS = "Server system stats";
inline constexpr const char* PLOT_SERVER_STATS = "Server stats";
inline constexpr const char* PLOT_DELTA = "Delta";
inline constexpr float GRAPH_Y_MAX_MS = 33.0f;
inline constexpr i32 GRAPH_SAMPLES = 1000;

// Line labels of the server graphs, in drawing order; each is the stage timing of the same name in the
// server's stats: step, kdtree agents, kdtree divs, execute cmds, physics, AI, borders, obstacles,
// projectiles, health, deaths, divisions, battleAI, audio (division sounds), hooks.
inline constexpr std::array<const char*, 15> SERVER_SYSTEM_STATS_LABELS{
    "step",    "kdtree agents", "kdtree divs", "execute cmds", "physics",  "ai",    "borders",         "obstacles",
    "projectiles", "health",    "deaths",      "divisions",    "battleAI", "audio", "hooks step exit"};
inline constexpr std::array<const char*, 3> SERVER_STATS_LABELS{"step", "delay", "render"};

// One frame's timings as the engine reports them: frame time and buffer-swap time, milliseconds.
struct FrameSample {
    float frame_ms = 0.0f;
    float swap_ms = 0.0f;
};
inline FrameSample FrameSampleOf(std::pair<float, float> frame_times) { return {frame_times.first, frame_times.second}; }

// One line of a graph: its label and the float field of the sample it plots.
template <class Sample>
struct GraphLine {
    const char* label;
    float Sample::*field;
};

inline constexpr std::array<GraphLine<ServerStats>, 15> SERVER_SYSTEM_STATS_GRAPH_LINES{{
    {SERVER_SYSTEM_STATS_LABELS[0], &ServerStats::step},
    {SERVER_SYSTEM_STATS_LABELS[1], &ServerStats::kdtree_agents},
    {SERVER_SYSTEM_STATS_LABELS[2], &ServerStats::kdtree_divs},
    {SERVER_SYSTEM_STATS_LABELS[3], &ServerStats::execute_cmds},
    {SERVER_SYSTEM_STATS_LABELS[4], &ServerStats::physics},
    {SERVER_SYSTEM_STATS_LABELS[5], &ServerStats::ai},
    {SERVER_SYSTEM_STATS_LABELS[6], &ServerStats::borders},
    {SERVER_SYSTEM_STATS_LABELS[7], &ServerStats::obstacles},
    {SERVER_SYSTEM_STATS_LABELS[8], &ServerStats::projectiles},
    {SERVER_SYSTEM_STATS_LABELS[9], &ServerStats::health},
    {SERVER_SYSTEM_STATS_LABELS[10], &ServerStats::deaths},
    {SERVER_SYSTEM_STATS_LABELS[11], &ServerStats::divisions},
    {SERVER_SYSTEM_STATS_LABELS[12], &ServerStats::battle_ai},
    {SERVER_SYSTEM_STATS_LABELS[13], &ServerStats::audio},
    {SERVER_SYSTEM_STATS_LABELS[14], &ServerStats::hooks},
}};

inline constexpr std::array<GraphLine<ServerStats>, 3> SERVER_STATS_GRAPH_LINES{{
    {SERVER_STATS_LABELS[0], &ServerStats::step},
    {SERVER_STATS_LABELS[1], &ServerStats::delay},
    {SERVER_STATS_LABELS[2], &ServerStats::render},
}};

inline constexpr std::array<GraphLine<FrameSample>, 2> DELTA_GRAPH_LINES{{
    {"dt", &FrameSample::frame_ms},
    {"SDL_GL_SwapWindow", &FrameSample::swap_ms},
}};

// Draws one full-width graph of `ring` with `lines`.
template <class Sample>
void DrawRingGraph(LinePlot& plot, const RingBuffer<Sample>& ring, std::span<const GraphLine<Sample>> lines) {
    if (!plot.Begin(ImVec2(-1.0f, 0.0f))) return;
    plot.SetXRange(0.0f, static_cast<float>(ring.Capacity() - 1));
    plot.SetYRangeOnce(0.0f, GRAPH_Y_MAX_MS);
    for (const GraphLine<Sample>& line : lines) {
        const float* first = ring.Empty() ? nullptr : &(ring.Data()->*line.field);
        plot.Line(line.label, first, ring.Size(), ring.Cursor(), static_cast<int>(sizeof(Sample)));
    }
    plot.End();
}

// The plots' own state (the y range the user zoomed to), kept by the battle screen for the battle.
struct DebugGraphPlots {
    LinePlot server_system_stats{PLOT_SERVER_SYSTEM_STATS};
    LinePlot server_stats{PLOT_SERVER_STATS};
    LinePlot delta{PLOT_DELTA};
};

// The collapsing header "Graphs" with its three plots, inside the debug window. The battle screen passes
// its rings of server stats (sampled after every tick) and frame samples, and this frame's
// Engine::GetFrameTimes: the frame sample is added whether the header is open or not, so frame times are
// collected exactly in the frames the debug window is open.
void DrawGraphs(DebugGraphPlots& plots, const RingBuffer<ServerStats>& stats, RingBuffer<FrameSample>& frame_times,
                std::pair<float, float> this_frame_times);
