/*
 * Draws the three timing plots while the Graphs header is open, then records this frame's timings.
 */
#include "Simulation/FieldSim/Client/DebugGraphs.h"

#include <imgui.h>

void DrawGraphs(DebugGraphPlots& plots, const RingBuffer<ServerStats>& stats, RingBuffer<FrameSample>& frame_times,
                std::pair<float, float> this_frame_times) {
    if (ImGui::CollapsingHeader(GRAPHS_HEADER)) {
        DrawRingGraph<ServerStats>(plots.server_system_stats, stats, SERVER_SYSTEM_STATS_GRAPH_LINES);
        DrawRingGraph<ServerStats>(plots.server_stats, stats, SERVER_STATS_GRAPH_LINES);
        DrawRingGraph<FrameSample>(plots.delta, frame_times, DELTA_GRAPH_LINES);
    }
    // This runs outside the header check, so the frame ring is fed even while the section is
    // collapsed.
    frame_times.Add(FrameSampleOf(this_frame_times));
}
