#pragma once
// The debug menu's timing graphs: each plot draws some float fields of a ring of samples, oldest on the
// left, with x fixed to the ring's capacity and y starting at 0..33 ms (one tick and a little) until the
// user zooms.
#include <array>
#include <span>
#include <utility>

#include "Engine/Gui/LinePlot.h"
#include "Simulation/FieldSim/Client/RingBuffer.h"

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
