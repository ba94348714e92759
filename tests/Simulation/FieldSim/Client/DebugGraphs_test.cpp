#include "Simulation/FieldSim/Client/DebugGraphs.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "HeadlessGui.h"

namespace {

// A stand-in for the server's stage timings with a tick first, as the real record has.
struct Stats {
    u64 tick = 0;
    float step = 0, delay = 0, render = 0;
};

class DebugGraphsTest : public HeadlessGui {};

TEST_F(DebugGraphsTest, LabelsAreUniqueAndFitTheColourTable) {
    std::set<std::string> labels(SERVER_SYSTEM_STATS_LABELS.begin(), SERVER_SYSTEM_STATS_LABELS.end());
    EXPECT_EQ(labels.size(), SERVER_SYSTEM_STATS_LABELS.size());
    EXPECT_LE(SERVER_SYSTEM_STATS_LABELS.size(), static_cast<std::size_t>(LINE_PLOT_COLOUR_COUNT)) << "every line its own colour";
    EXPECT_EQ(FrameSampleOf({16.5f, 2.25f}).frame_ms, 16.5f);
    EXPECT_EQ(FrameSampleOf({16.5f, 2.25f}).swap_ms, 2.25f);
}

TEST_F(DebugGraphsTest, ThreeGraphsFromRingsOldestFirst) {
    RingBuffer<Stats> stats(GRAPH_SAMPLES);
    RingBuffer<FrameSample> frames(GRAPH_SAMPLES);
    for (int i = 0; i < 1500; ++i) {
        stats.Add({static_cast<u64>(i), 1.0f + static_cast<float>(i % 7), 2.0f, 3.0f});
        frames.Add({16.0f, 1.0f});
    }
    const std::array<GraphLine<Stats>, 3> stat_lines{{{"step", &Stats::step}, {"delay", &Stats::delay}, {"render", &Stats::render}}};
    LinePlot server(PLOT_SERVER_STATS);
    LinePlot delta(PLOT_DELTA);
    LinePlot empty(PLOT_SERVER_SYSTEM_STATS);
    RingBuffer<FrameSample> nothing(GRAPH_SAMPLES);

    for (int f = 0; f < 2; ++f) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 1000));
            ImGui::Begin("Debug Menu");
            DrawRingGraph<Stats>(server, stats, stat_lines);
            DrawRingGraph<FrameSample>(delta, frames, DELTA_GRAPH_LINES);
            DrawRingGraph<FrameSample>(empty, nothing, DELTA_GRAPH_LINES);
            ImGui::End();
        });
    }
    const ImDrawList* list = DrawListOf("Debug Menu");
    ASSERT_NE(list, nullptr);
    EXPECT_FLOAT_EQ(server.GetXRange().max, 999.0f);
    EXPECT_FLOAT_EQ(server.GetYRange().max, 33.0f);
    EXPECT_FLOAT_EQ(delta.GetYRange().max, 33.0f);

    // Line colours 0..2 are used by both filled plots: 999 segments each and a legend swatch, per plot.
    EXPECT_EQ(VerticesOfColour(list, LinePlotColour(2)).size(), 999u * 4u + 4u);
    EXPECT_EQ(VerticesOfColour(list, LinePlotColour(0)).size(), 2u * (999u * 4u + 4u) + 4u) << "the empty plot shows only its legend";

    // The oldest sample plotted first is tick 500's step: 1 + 500 % 7 = 4.
    const PlotRect area = server.GetPlotArea();
    const float expected_y = RangeToPixel({0, 33}, 4.0f, area.max.y, area.min.y);
    bool found = false;
    for (const ImVec2& p : VerticesOfColour(list, LinePlotColour(0)))
        if (std::abs(p.x - area.min.x) < 1.0f && std::abs(p.y - expected_y) < 1.0f) found = true;
    EXPECT_TRUE(found);
}

}  // namespace
