/*
 * Tests the debug graphs: the label and line tables for the server's stats, and line plots drawn
 * from ring buffers into a headless GUI window and read back by the colour of their vertices. Each
 * ring holds GRAPH_SAMPLES samples and is plotted oldest first. DrawGraphs samples the frame times
 * into their ring on every call, whether its header is open or not, and stacks its three plots in
 * a fixed order.
 */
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
    // Each label needs its own entry in the line colour table, so there may be no more labels than
    // colours.
    EXPECT_LE(SERVER_SYSTEM_STATS_LABELS.size(), static_cast<std::size_t>(LINE_PLOT_COLOUR_COUNT)) << "every line its own colour";
    EXPECT_EQ(FrameSampleOf({16.5f, 2.25f}).frame_ms, 16.5f);
    EXPECT_EQ(FrameSampleOf({16.5f, 2.25f}).swap_ms, 2.25f);
}

TEST_F(DebugGraphsTest, ThreeGraphsFromRingsOldestFirst) {
    RingBuffer<Stats> stats(GRAPH_SAMPLES);
    RingBuffer<FrameSample> frames(GRAPH_SAMPLES);
    // 1500 samples overflow the rings: the x range ending at 999 and the oldest plotted tick being
    // 500 both mean the newest 1000 are kept.
    for (int i = 0; i < 1500; ++i) {
        // step cycles through 1 to 7 via i % 7, so the oldest kept sample, tick 500, has step 4.
        stats.Add({static_cast<u64>(i), 1.0f + static_cast<float>(i % 7), 2.0f, 3.0f});
        frames.Add({16.0f, 1.0f});
    }
    const std::array<GraphLine<Stats>, 3> stat_lines{{{"step", &Stats::step}, {"delay", &Stats::delay}, {"render", &Stats::render}}};
    LinePlot server(PLOT_SERVER_STATS);
    LinePlot delta(PLOT_DELTA);
    // A plot given an empty ring still draws its legend, which the colour 0 count below relies on.
    LinePlot empty(PLOT_SERVER_SYSTEM_STATS);
    RingBuffer<FrameSample> nothing(GRAPH_SAMPLES);

    // Both frames draw the same plots; the checks read the second frame's draw list and plot
    // ranges.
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
    // Colour 0 counts the first line of both filled plots plus the empty plot's 4-vertex swatch.
    EXPECT_EQ(VerticesOfColour(list, LinePlotColour(0)).size(), 2u * (999u * 4u + 4u) + 4u) << "the empty plot shows only its legend";

    // The oldest sample plotted first is tick 500's step: 1 + 500 % 7 = 4.
    const PlotRect area = server.GetPlotArea();
    // RangeToPixel places 4 within the y range 0 to 33 between the plot area's bottom and top
    // edges, so the first point sits at that height on the area's left edge.
    const float expected_y = RangeToPixel({0, 33}, 4.0f, area.max.y, area.min.y);
    bool found = false;
    for (const ImVec2& p : VerticesOfColour(list, LinePlotColour(0)))
        if (std::abs(p.x - area.min.x) < 1.0f && std::abs(p.y - expected_y) < 1.0f) found = true;
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

TEST(DebugGraphLines, EveryServerLinePlotsItsOwnField) {
    // Line i must carry label i of the labels table, and no two lines may read the same field.
    for (std::size_t i = 0; i < SERVER_SYSTEM_STATS_GRAPH_LINES.size(); ++i) {
        EXPECT_STREQ(SERVER_SYSTEM_STATS_GRAPH_LINES[i].label, SERVER_SYSTEM_STATS_LABELS[i]);
        for (std::size_t j = i + 1; j < SERVER_SYSTEM_STATS_GRAPH_LINES.size(); ++j)
            EXPECT_NE(SERVER_SYSTEM_STATS_GRAPH_LINES[i].field, SERVER_SYSTEM_STATS_GRAPH_LINES[j].field)
                << SERVER_SYSTEM_STATS_GRAPH_LINES[i].label << " and " << SERVER_SYSTEM_STATS_GRAPH_LINES[j].label;
    }
    // Spot checks of the labels whose field has another name.
    ServerStats s;
    s.ai = 1;
    s.battle_ai = 2;
    s.audio = 3;
    s.hooks = 4;
    // Indices 5, 12, 13 and 14 are the lines for ai, battle_ai, audio and hooks; reading each
    // through its member pointer must give the value just written.
    EXPECT_EQ(s.*SERVER_SYSTEM_STATS_GRAPH_LINES[5].field, 1.0f) << SERVER_SYSTEM_STATS_GRAPH_LINES[5].label;
    EXPECT_EQ(s.*SERVER_SYSTEM_STATS_GRAPH_LINES[12].field, 2.0f) << SERVER_SYSTEM_STATS_GRAPH_LINES[12].label;
    EXPECT_EQ(s.*SERVER_SYSTEM_STATS_GRAPH_LINES[13].field, 3.0f) << SERVER_SYSTEM_STATS_GRAPH_LINES[13].label;
    EXPECT_EQ(s.*SERVER_SYSTEM_STATS_GRAPH_LINES[14].field, 4.0f) << SERVER_SYSTEM_STATS_GRAPH_LINES[14].label;
    s.delay = 5;
    s.render = 6;
    EXPECT_EQ(s.*SERVER_STATS_GRAPH_LINES[1].field, 5.0f);
    EXPECT_EQ(s.*SERVER_STATS_GRAPH_LINES[2].field, 6.0f);
}

class DrawGraphsTest : public HeadlessGui {
protected:
    // header_open opens or closes the graphs' header for this frame; {16, 2} is the frame sample
    // DrawGraphs adds to frames.
    void Draw(bool header_open) {
        Frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(600, 1000));
            ImGui::Begin("Debug Menu");
            ImGui::SetNextItemOpen(header_open);
            DrawGraphs(plots, stats, frames, {16.0f, 2.0f});
            ImGui::End();
        });
    }

    DebugGraphPlots plots;
    RingBuffer<ServerStats> stats{GRAPH_SAMPLES};
    RingBuffer<FrameSample> frames{GRAPH_SAMPLES};
};

TEST_F(DrawGraphsTest, FrameTimesAreSampledWhetherTheHeaderIsOpenOrNot) {
    // Ten stats give the plots something to draw once the header is open.
    for (int i = 0; i < 10; ++i) stats.Add(ServerStats{});
    Draw(false);
    Draw(false);
    // Two draws with the header closed still add two frame samples.
    EXPECT_EQ(frames.Size(), 2);
    // Colour 13 belongs to the 14th line of the system stats plot, so no vertices in it means that
    // plot was not drawn.
    EXPECT_EQ(VerticesOfColour(DrawListOf("Debug Menu"), LinePlotColour(13)).size(), 0u) << "closed: no plot";

    Draw(true);
    EXPECT_EQ(frames.Size(), 3);
    EXPECT_EQ(frames.Newest().frame_ms, 16.0f);
    EXPECT_EQ(frames.Newest().swap_ms, 2.0f);
    const ImDrawList* list = DrawListOf("Debug Menu");
    EXPECT_GT(VerticesOfColour(list, LinePlotColour(13)).size(), 0u) << "the system stats plot has its 14th line";
    EXPECT_EQ(VerticesOfColour(list, LinePlotColour(15)).size(), 0u) << "and no 16th";
    // With only ten stats the x range still ends at 999, so it spans the ring's capacity, not the
    // samples it holds.
    EXPECT_FLOAT_EQ(plots.server_system_stats.GetXRange().max, 999.0f);
    EXPECT_FLOAT_EQ(plots.delta.GetYRange().max, 33.0f);
    // Each plot's bottom must be no more than a pixel below the next one's top: system stats, then
    // server stats, then delta.
    EXPECT_LT(plots.server_system_stats.GetFrame().max.y, plots.server_stats.GetFrame().min.y + 1.0f) << "plots stacked in order";
    EXPECT_LT(plots.server_stats.GetFrame().max.y, plots.delta.GetFrame().min.y + 1.0f);
}

}  // namespace
