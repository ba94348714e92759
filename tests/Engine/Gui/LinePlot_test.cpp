/*
 * Tests the line-plot widget in two layers: first the pure helpers for ranges, zoom, pixel
 * mapping, tick steps, ring indexing, strided reads, colours and point runs, then the widget drawn
 * in a headless ImGui context. Each widget frame comes from the fixture's Frame, which places a
 * window, opens the plot, forces the x range, sets the y range once, adds two lines read from a
 * ring of Samples, ends the plot and renders. Input is simulated by setting ImGuiIO fields between
 * frames, with a hover frame before each wheel or click. Assertions find a line's vertices by its
 * palette colour.
 */
#include "Engine/Gui/LinePlot.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <functional>
#include <string>
#include <limits>
#include <set>
#include <vector>

#include "support/HeadlessGuiContext.h"

namespace {

// ---- Pure helpers -------------------------------------------------------------------------------

TEST(LinePlotRange, ZoomKeepsThePivotAndRefusesBadZooms) {
    // Each case zooms range about pivot by factor; where the zoom is refused the expected range
    // equals the input.
    struct Case {
        const char* name;
        PlotRange range;
        float pivot;
        float factor;
        PlotRange expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Worked case: 0..40 about 10 by 0.5 halves the distances 10 and 30 to 5 and 15, giving 5..25.
    // Non-positive or NaN factors, a NaN pivot, and results narrower than PLOT_MIN_SPAN or wider
    // than PLOT_MAX_SPAN leave the range unchanged.
    const Case cases[] = {
        {"in around the middle", {0, 40}, 20, 0.5f, {10, 30}},
        {"in around a quarter", {0, 40}, 10, 0.5f, {5, 25}},
        {"out around the bottom", {0, 10}, 0, 2.0f, {0, 20}},
        {"zero factor", {0, 10}, 5, 0.0f, {0, 10}},
        {"negative factor", {0, 10}, 5, -1.0f, {0, 10}},
        {"NaN factor", {0, 10}, 5, nan, {0, 10}},
        {"NaN pivot", {0, 10}, nan, 0.5f, {0, 10}},
        {"narrower than the minimum span", {0, 1e-4f}, 0, 0.5f, {0, 1e-4f}},
        {"wider than the maximum span", {0, 1e9f}, 0, 2.0f, {0, 1e9f}},
    };
    for (const Case& c : cases) {
        const PlotRange r = ZoomRange(c.range, c.pivot, c.factor);
        EXPECT_FLOAT_EQ(r.min, c.expected.min) << c.name;
        EXPECT_FLOAT_EQ(r.max, c.expected.max) << c.name;
    }
}

// Five hundred wheel notches each way about pivot 7: zooming in must stop no more than one notch
// below PLOT_MIN_SPAN with 7 still inside, zooming out must stay finite and within PLOT_MAX_SPAN.
TEST(LinePlotRange, EndlessWheelZoomNeverEmptiesOrInvertsTheRange) {
    PlotRange in{0, 33};
    PlotRange out{0, 33};
    for (int i = 0; i < 500; ++i) {
        in = ZoomRange(in, 7.0f, WheelZoomFactor(1.0f));
        out = ZoomRange(out, 7.0f, WheelZoomFactor(-1.0f));
    }
    EXPECT_GT(in.Span(), 0.0f);
    EXPECT_GE(in.Span(), PLOT_MIN_SPAN * WheelZoomFactor(1.0f));
    EXPECT_LE(in.min, 7.0f);
    EXPECT_GE(in.max, 7.0f);
    EXPECT_TRUE(std::isfinite(out.min) && std::isfinite(out.max));
    EXPECT_LE(out.Span(), PLOT_MAX_SPAN);
    EXPECT_LT(WheelZoomFactor(1.0f), 1.0f);
    // One notch in and one notch out multiply to 1, so they cancel.
    EXPECT_FLOAT_EQ(WheelZoomFactor(1.0f) * WheelZoomFactor(-1.0f), 1.0f);
}

TEST(LinePlotRange, MappingRoundTripsAndSurvivesDegenerateRanges) {
    const PlotRange y{0, 33};
    // y grows upwards: the range minimum lands on the bottom pixel.
    EXPECT_FLOAT_EQ(RangeToPixel(y, 0, 300, 100), 300);
    EXPECT_FLOAT_EQ(RangeToPixel(y, 33, 300, 100), 100);
    // The arguments are range, value, pixel of the range minimum, pixel of the maximum; mapping
    // 12.5 to a pixel and back must return 12.5.
    EXPECT_NEAR(PixelToRange(y, RangeToPixel(y, 12.5f, 300, 100), 300, 100), 12.5f, 1e-4f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Empty, inverted, NaN and infinite ranges must still map to finite values both ways, and
    // Normalised must give them a positive span.
    const PlotRange degenerate[] = {{5, 5}, {5, 2}, {nan, nan}, {0, inf}, {-inf, 3}};
    for (const PlotRange& r : degenerate) {
        const float p = RangeToPixel(r, 4.0f, 0, 100);
        EXPECT_TRUE(std::isfinite(p)) << r.min << ".." << r.max;
        EXPECT_TRUE(std::isfinite(PixelToRange(r, 50, 0, 100))) << r.min << ".." << r.max;
        EXPECT_GT(r.Normalised().Span(), 0.0f);
    }
    // A capacity-1 ring forces the x range 0..0: its one sample sits in the middle.
    EXPECT_FLOAT_EQ(RangeToPixel({0, 0}, 0, 0, 100), 50);
}

TEST(LinePlotTicks, StepsAndValues) {
    struct Case {
        float min, max;
        std::vector<float> ticks;
    };
    // Ticks are the multiples of the chosen step inside the range, ends included: 0..33 with about
    // five ticks gets step 5 and ends at 30, 0..1 gets 0.2, and 1.2..1.3 gets 0.02.
    const Case cases[] = {
        {0, 33, {0, 5, 10, 15, 20, 25, 30}},
        {0, 1, {0, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}},
        {-3, 3, {-3, -2, -1, 0, 1, 2, 3}},
        {1.2f, 1.3f, {1.2f, 1.22f, 1.24f, 1.26f, 1.28f, 1.3f}},
        {0, 2000, {0, 500, 1000, 1500, 2000}},
    };
    for (const Case& c : cases) {
        const std::vector<float> ticks = TickValues({c.min, c.max}, NiceTickStep(c.max - c.min, 5));
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min << ".." << c.max;
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-4f) << c.min << ".." << c.max;
    }
    // A zero, negative or infinite span gives step 0, and step 0 yields no ticks.
    EXPECT_EQ(NiceTickStep(0.0f, 5), 0.0f);
    EXPECT_EQ(NiceTickStep(-1.0f, 5), 0.0f);
    EXPECT_EQ(NiceTickStep(std::numeric_limits<float>::infinity(), 5), 0.0f);
    EXPECT_TRUE(TickValues({0, 1}, 0.0f).empty());
    // A step far too small for the range is capped at 64 ticks rather than producing a million.
    EXPECT_LE(TickValues({0, 1e6f}, 1.0f).size(), 64u);
}

// RingIndex turns the i-th oldest position into a storage index as (i + offset) wrapped into
// 0..count-1; with offset 3 and count 4, i = 1 lands on 0.
TEST(LinePlotRing, IndexWrapsFromTheOldest) {
    struct Case {
        int offset, count;
        std::vector<int> order;
    };
    const Case cases[] = {
        {0, 4, {0, 1, 2, 3}},
        {3, 4, {3, 0, 1, 2}},
        {7, 4, {3, 0, 1, 2}},    // an offset beyond the count wraps
        {-1, 4, {3, 0, 1, 2}},   // and so does a negative one
        {0, 1, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        for (int i = 0; i < c.count; ++i) order.push_back(RingIndex(i, c.offset, c.count));
        EXPECT_EQ(order, c.order) << "offset " << c.offset << ", count " << c.count;
    }
    // A count of zero gives index 0 instead of dividing by zero.
    EXPECT_EQ(RingIndex(3, 2, 0), 0);
}

// Ring element for the strided and widget tests; a and b are the two plotted fields.
struct Sample {
    double tick;  // a field of another size, so the stride is not a multiple of a float
    float a;
    float b;
};

TEST(LinePlotRing, StridedFieldsReadOldestFirst) {
    // Storage order of a full ring whose oldest item is at index 2.
    const Sample items[] = {{3, 30, -3}, {4, 40, -4}, {1, 10, -1}, {2, 20, -2}};
    std::vector<float> a, b;
    for (int i = 0; i < 4; ++i) {
        // Arguments are the first item's field, count 4, oldest index 2, byte stride, position;
        // position 0 reads items[2].a = 10.
        a.push_back(StridedValue(&items[0].a, 4, 2, sizeof(Sample), i));
        b.push_back(StridedValue(&items[0].b, 4, 2, sizeof(Sample), i));
    }
    EXPECT_EQ(a, (std::vector<float>{10, 20, 30, 40}));
    EXPECT_EQ(b, (std::vector<float>{-1, -2, -3, -4}));
}

// Each colour's top byte, the alpha, must be 0xFF, and the palette must hold at least 15 different
// values.
TEST(LinePlotColours, AtLeastFifteenDistinctOpaqueColours) {
    std::set<u32> seen;
    for (int i = 0; i < LINE_PLOT_COLOUR_COUNT; ++i) {
        const u32 c = LinePlotColour(i);
        EXPECT_EQ(c >> 24, 0xFFu) << i;
        seen.insert(c);
    }
    EXPECT_GE(seen.size(), 15u);
    // Distinct to the eye, not just to the bit: no two colours closer than 45 in RGB.
    for (int i = 0; i < LINE_PLOT_COLOUR_COUNT; ++i) {
        for (int j = i + 1; j < LINE_PLOT_COLOUR_COUNT; ++j) {
            const u32 p = LinePlotColour(i), q = LinePlotColour(j);
            float d2 = 0;
            for (int k = 0; k < 3; ++k) {
                // Channel k is byte k of the colour; k runs only 0..2, so alpha takes no part in
                // the distance.
                const float diff = static_cast<float>((p >> (8 * k)) & 0xFF) - static_cast<float>((q >> (8 * k)) & 0xFF);
                d2 += diff * diff;
            }
            EXPECT_GE(std::sqrt(d2), 45.0f) << i << " vs " << j;
        }
    }
    // Colour indices wrap both ways, so line LINE_PLOT_COLOUR_COUNT reuses colour 0 and -1 the
    // last one.
    EXPECT_EQ(LinePlotColour(LINE_PLOT_COLOUR_COUNT), LinePlotColour(0));
    EXPECT_EQ(LinePlotColour(-1), LinePlotColour(LINE_PLOT_COLOUR_COUNT - 1));
}

TEST(LinePlotPoints, MapsOldestToTheLeftAndSplitsAtNonFiniteValues) {
    // Plot area spans x 100..400 and y 50..250.
    const PlotRect area{ImVec2(100, 50), ImVec2(400, 250)};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Ring storage with the oldest at index 1: oldest-first values are 0, 10, NaN, 30, 20.
    const float values[] = {20, 0, 10, nan, 30};
    // Worked points: with x range 0..4, sample i sits at 100 + 75·i, and value v at 250 −
    // v/40·200, so 10 maps to 200. The NaN at position 2 ends the first run after two points; 30
    // and 20 form the second at x 325 and 400.
    const auto runs = LinePoints({0, 4}, {0, 40}, area, values, 5, 1, sizeof(float), 1.0f, 0.0f);
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 2u);
    ASSERT_EQ(runs[1].size(), 2u);
    EXPECT_FLOAT_EQ(runs[0][0].x, 100);
    EXPECT_FLOAT_EQ(runs[0][0].y, 250);  // value 0 on the bottom edge
    EXPECT_FLOAT_EQ(runs[0][1].x, 175);
    EXPECT_FLOAT_EQ(runs[0][1].y, 200);
    EXPECT_FLOAT_EQ(runs[1][0].x, 325);
    EXPECT_FLOAT_EQ(runs[1][0].y, 100);
    EXPECT_FLOAT_EQ(runs[1][1].x, 400);  // newest on the right edge
    EXPECT_FLOAT_EQ(runs[1][1].y, 150);
    // A null value pointer or a count of zero gives no runs at all.
    EXPECT_TRUE(LinePoints({0, 4}, {0, 40}, area, nullptr, 5, 0, 4, 1, 0).empty());
    EXPECT_TRUE(LinePoints({0, 4}, {0, 40}, area, values, 0, 0, 4, 1, 0).empty());
}

// ---- The widget, drawn headless -----------------------------------------------------------------

// A GUI context without a renderer: the font atlas is built, frames are begun, drawn and rendered into
// draw data that the tests read.
class LinePlotWidget : public ::testing::Test {
protected:
    void SetUp() override {
        // The display is 800 × 900, large enough for the 500 × 700 window at (20, 20).
        CreateHeadlessGuiContext(ImVec2(800, 900));
    }
    // Destroying the context after each test keeps hover, click and zoom state from carrying into
    // the next.
    void TearDown() override { ImGui::DestroyContext(); }

    // One frame: a 500 × 700 window at (20, 20) holding a spacer and the plot with two lines read from a
    // ring of Samples, then rendered. Returns the window's draw list.
    const ImDrawList* Frame(LinePlot& plot, float window_scroll = 0.0f) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20, 20));
        ImGui::SetNextWindowSize(ImVec2(500, 700));
        ImGui::Begin("Debug");
        // The scroll is set before any content is added to the window.
        if (window_scroll > 0.0f) ImGui::SetScrollY(window_scroll);
        ImGui::Text("above");
        if (plot.Begin(ImVec2(-1, 0))) {
            // The x range follows capacity on every frame, so changing capacity shows up on the
            // next frame.
            plot.SetXRange(0, static_cast<float>(capacity - 1));
            // Applied only on the first frame, so a wheel zoom made later survives later frames.
            plot.SetYRangeOnce(0, 33);
            // cursor is the storage index of the oldest sample; with cursor 3 the first line
            // starts at ring[3].a, value 7.
            plot.Line("step", &ring[0].a, static_cast<int>(ring.size()), cursor, sizeof(Sample));
            plot.Line("render", &ring[0].b, static_cast<int>(ring.size()), cursor, sizeof(Sample));
            plot.End();
        }
        ImGui::Dummy(ImVec2(10, 2000));  // room to scroll
        // Read after the content so a test can tell whether the wheel scrolled the window.
        scroll_y = ImGui::GetScrollY();
        ImGui::End();
        ImGui::Render();
        const ImDrawData* data = ImGui::GetDrawData();
        // Returns the draw list owned by the "Debug" window that holds vertices, or null if none
        // does.
        for (int i = 0; i < data->CmdListsCount; ++i)
            if (data->CmdLists[i]->VtxBuffer.Size > 0 && data->CmdLists[i]->_OwnerName != nullptr &&
                std::string(data->CmdLists[i]->_OwnerName) == "Debug")
                return data->CmdLists[i];
        return nullptr;
    }

    // Exact colour match works because each line gets its own palette colour.
    static std::vector<ImVec2> VerticesOfColour(const ImDrawList* list, u32 colour) {
        std::vector<ImVec2> out;
        for (const ImDrawVert& v : list->VtxBuffer)
            if (v.col == colour) out.push_back(v.pos);
        return out;
    }

    // Kept apart from ring.size() so a test can change the x range without changing the data.
    int capacity = 10;
    int cursor = 3;
    // Field a holds 1, 3, …, 19 and b holds 2, 4, …, 20.
    std::vector<Sample> ring{{0, 1, 2}, {0, 3, 4}, {0, 5, 6}, {0, 7, 8}, {0, 9, 10},
                             {0, 11, 12}, {0, 13, 14}, {0, 15, 16}, {0, 17, 18}, {0, 19, 20}};
    float scroll_y = 0.0f;
};

TEST_F(LinePlotWidget, DrawsFullWidthLinesInsideThePlotAndALegendInTheNorthWest) {
    LinePlot plot("Server stats");
    const ImDrawList* list = Frame(plot);
    ASSERT_NE(list, nullptr);

    const PlotRect frame = plot.GetFrame();
    const float content_width = 500 - 2 * ImGui::GetStyle().WindowPadding.x;
    // An ImVec2(-1, 0) size stretches the frame across the content width, 500 minus the padding on
    // both sides.
    EXPECT_NEAR(frame.max.x - frame.min.x, content_width, 1.0f);

    const PlotRect area = plot.GetPlotArea();
    // Ten samples make 9 segments of 4 vertices each, plus 4 for the legend swatch: 40 in all.
    for (int line = 0; line < 2; ++line) {
        const std::vector<ImVec2> verts = VerticesOfColour(list, LinePlotColour(line));
        // 9 segments of 4 vertices, and the legend swatch's 4.
        ASSERT_EQ(verts.size(), 9u * 4u + 4u) << "line " << line;
        for (const ImVec2& p : verts) {
            EXPECT_GE(p.x, area.min.x - 1.0f);
            EXPECT_LE(p.x, area.max.x + 1.0f);
            EXPECT_GE(p.y, area.min.y - 1.0f);
            EXPECT_LE(p.y, area.max.y + 1.0f);
        }
        // The swatch is the last quad of that colour: top-left corner of the plot area, one line per row.
        const ImVec2 swatch = verts[verts.size() - 4];
        EXPECT_LT(swatch.x - area.min.x, 20.0f);
        // Each legend row sits one text line plus 4 pixels lower than the one before.
        EXPECT_LT(swatch.y - area.min.y, 20.0f + line * (ImGui::GetTextLineHeight() + 4.0f));
    }
    // The oldest sample (index 3 in storage, value 7) starts the first line at the left edge.
    const std::vector<ImVec2> first = VerticesOfColour(list, LinePlotColour(0));
    float left_y = 0;
    float left_x = 1e9f;
    for (const ImVec2& p : first)
        if (p.x < left_x) left_x = p.x, left_y = p.y;
    EXPECT_NEAR(left_x, area.min.x, 1.0f);
    EXPECT_NEAR(left_y, RangeToPixel({0, 33}, 7, area.max.y, area.min.y), 1.0f);
}

TEST_F(LinePlotWidget, WheelZoomsTheYRangeOnlyAndDoesNotScrollTheWindow) {
    LinePlot plot("Delta");
    Frame(plot);
    const PlotRect area = plot.GetPlotArea();
    ImGuiIO& io = ImGui::GetIO();
    // The cursor rests on value 11, halfway across the plot area.
    io.MousePos = ImVec2((area.min.x + area.max.x) * 0.5f, RangeToPixel({0, 33}, 11, area.max.y, area.min.y));
    Frame(plot);  // hover first, as a real mouse would
    io.MouseWheel = 1.0f;
    Frame(plot);
    io.MouseWheel = 0.0f;

    const PlotRange y = plot.GetYRange();
    EXPECT_LT(y.Span(), 33.0f);
    // The zoom pivots on the cursor, so value 11 stays under it to within 0.05.
    EXPECT_NEAR(PixelToRange(y, io.MousePos.y, area.max.y, area.min.y), 11.0f, 0.05f) << "the value under the cursor stays";
    EXPECT_FLOAT_EQ(plot.GetXRange().min, 0.0f);
    EXPECT_FLOAT_EQ(plot.GetXRange().max, 9.0f);
    // The plot takes the wheel for itself, so the window must not scroll.
    EXPECT_EQ(scroll_y, 0.0f);

    // SetYRangeOnce every frame does not undo the zoom; the x range is still forced.
    capacity = 20;
    Frame(plot);
    EXPECT_FLOAT_EQ(plot.GetYRange().min, y.min);
    EXPECT_FLOAT_EQ(plot.GetYRange().max, y.max);
    EXPECT_FLOAT_EQ(plot.GetXRange().max, 19.0f);

    // A double click restores the first range.
    for (int click = 0; click < 2; ++click) {
        // Each press and each release gets a frame of its own, as a real double click would.
        io.MouseDown[0] = true;
        Frame(plot);
        io.MouseDown[0] = false;
        Frame(plot);
    }
    EXPECT_FLOAT_EQ(plot.GetYRange().min, 0.0f);
    EXPECT_FLOAT_EQ(plot.GetYRange().max, 33.0f);
}

TEST_F(LinePlotWidget, WheelOutsideThePlotScrollsTheWindowAndLeavesTheRange) {
    LinePlot plot("Delta");
    Frame(plot);
    ImGuiIO& io = ImGui::GetIO();
    // The cursor sits 40 pixels below the plot frame but still inside the window, so the wheel
    // goes to the window.
    io.MousePos = ImVec2(plot.GetFrame().min.x + 10, plot.GetFrame().max.y + 40);
    Frame(plot);
    io.MouseWheel = -1.0f;
    Frame(plot);
    io.MouseWheel = 0.0f;
    Frame(plot);
    EXPECT_FLOAT_EQ(plot.GetYRange().min, 0.0f);
    EXPECT_FLOAT_EQ(plot.GetYRange().max, 33.0f);
    EXPECT_GT(scroll_y, 0.0f);
}

TEST_F(LinePlotWidget, ClippedPlotDrawsNothing) {
    LinePlot plot("Server system stats");
    Frame(plot);
    // Scrolled so far that the plot is above the window.
    const ImDrawList* list = Frame(plot, 600.0f);
    // Only the second frame's list is checked, so the plot's position already reflects the scroll
    // requested in the first.
    list = Frame(plot, 600.0f);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(VerticesOfColour(list, LinePlotColour(0)).empty());
}

}  // namespace
