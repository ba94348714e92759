#pragma once
// A small line-plot widget drawn with the GUI's draw list, for the debug graphs.
//
// Sections: pure helpers (ranges, ticks, ring reading, colours) | the widget.
//
// One LinePlot object per graph lives with its owner, because the y range belongs to the user once set:
//
//     if (plot.Begin(ImVec2(-1, 0))) {          // full width, default height
//         plot.SetXRange(0, capacity - 1);       // forced every frame; the x axis shows no decorations
//         plot.SetYRangeOnce(0, 33);             // only the first time; the wheel zooms it afterwards
//         plot.Line("step", &items[0].step, count, cursor, sizeof(items[0]));
//         plot.End();                            // legend in the north-west corner
//     }
//
// The mouse wheel over the plot zooms the y range around the value under the cursor (the window does
// not scroll); a double click restores the range set by SetYRangeOnce.
#include <imgui.h>

#include <string>
#include <vector>

#include "Engine/Types.h"

// ---- Pure helpers -------------------------------------------------------------------------------

// A closed interval of an axis.
struct PlotRange {
    float min = 0.0f;
    float max = 1.0f;

    float Span() const { return max - min; }
    // A usable range: a non-finite bound is replaced by the default one, and an empty or inverted range is
    // widened by 0.5 on each side of its minimum, so mapping never divides by zero.
    PlotRange Normalised() const;
};

// Narrowest span a zoom may reach; below it the wheel stops zooming in.
inline constexpr float PLOT_MIN_SPAN = 1e-4f;
// Widest span a zoom may reach.
inline constexpr float PLOT_MAX_SPAN = 1e9f;

// The range scaled by `factor` around `pivot`: the pivot keeps its relative place, factor < 1 narrows.
// A factor that is not a positive finite number, or a result outside PLOT_MIN_SPAN..PLOT_MAX_SPAN, leaves
// the range as it is.
PlotRange ZoomRange(PlotRange range, float pivot, float factor);
// The zoom factor of `wheel` mouse-wheel steps: each step up narrows the range by a fifth.
float WheelZoomFactor(float wheel);

// Maps `value` of `range` onto the pixel interval from p_min (where range.min lands) to p_max.
float RangeToPixel(PlotRange range, float value, float p_min, float p_max);
// The inverse of RangeToPixel.
float PixelToRange(PlotRange range, float pixel, float p_min, float p_max);

// A tick step of 1, 2 or 5 times a power of ten giving about `target` ticks over `span`; 0 when the span
// is not a positive finite number.
float NiceTickStep(float span, int target);
// The multiples of `step` inside `range`, ascending; at most 64 of them.
std::vector<float> TickValues(PlotRange range, float step);

// Storage index of the i-th oldest sample of a ring of `count` items whose oldest item sits at `offset`.
// Any offset is accepted (it is taken modulo count); 0 when count is not positive.
int RingIndex(int i, int offset, int count);
// The i-th oldest value of a series of `count` floats, each `stride` bytes after the previous one
// starting at `first` (stride = the size of the record the float is a field of).
float StridedValue(const float* first, int count, int offset, int stride, int i);

// Line colours, opaque and distinct from each other on a dark background. LinePlotColour wraps.
inline constexpr int LINE_PLOT_COLOUR_COUNT = 16;
u32 LinePlotColour(int index);

// Screen rectangle of a plot's parts.
struct PlotRect {
    ImVec2 min;
    ImVec2 max;
    bool Contains(ImVec2 p) const { return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y; }
};

// The screen points of one line: sample i (oldest first) at x = x_start + i × x_scale and its value as y,
// mapped into `area` (y grows upwards in the plot). Non-finite values give no point: the result is a list
// of runs, each drawn as its own polyline.
std::vector<std::vector<ImVec2>> LinePoints(PlotRange x, PlotRange y, PlotRect area, const float* first, int count,
                                            int offset, int stride, float x_scale, float x_start);

// ---- The widget ---------------------------------------------------------------------------------

class LinePlot {
public:
    static constexpr float DEFAULT_HEIGHT = 250.0f;

    // The title is shown above the plot and is its GUI id within the window.
    explicit LinePlot(std::string title);

    // Lays the plot out as one item of the current window. size.x: > 0 pixels, 0 or < 0 the available
    // width plus size.x; size.y: > 0 pixels, otherwise DEFAULT_HEIGHT. Returns false when the plot is
    // clipped away; then call neither Line nor End.
    bool Begin(ImVec2 size = ImVec2(-1.0f, 0.0f));
    // Between Begin and the first Line.
    void SetXRange(float min, float max);
    void SetYRangeOnce(float min, float max);
    // Draws one line of `count` samples starting at the ring offset `offset`; `stride` in bytes.
    void Line(const char* label, const float* first, int count, int offset = 0, int stride = sizeof(float),
              float x_scale = 1.0f, float x_start = 0.0f);
    void End();

    PlotRange GetXRange() const { return m_x; }
    PlotRange GetYRange() const { return m_y; }
    // Where the lines were drawn in the last frame.
    PlotRect GetPlotArea() const { return m_area; }
    // The whole item (title, tick labels and plot area) in the last frame.
    PlotRect GetFrame() const { return m_frame; }

private:
    // Applies the wheel and double click, then draws the background, grid and tick labels; once per frame,
    // at the first Line or at End.
    void FinishSetup();

    struct LegendEntry {
        std::string label;
        u32 colour;
    };

    std::string m_title;
    PlotRange m_x{0.0f, 1.0f};
    PlotRange m_y{0.0f, 1.0f};
    PlotRange m_y_initial{0.0f, 1.0f};
    bool m_y_set = false;
    bool m_hovered = false;
    bool m_setup_done = false;
    PlotRect m_frame{};
    PlotRect m_area{};
    std::vector<LegendEntry> m_legend;
};
