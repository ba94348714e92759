/*
 * Draws a line plot into the current GUI window from strided ring buffers of floats. Begin lays
 * out the frame and plot area and claims the mouse. The first Line, or End, runs FinishSetup once,
 * which applies wheel zoom and double-click reset to the y range and draws background, grid and
 * tick labels. Each Line maps its samples to screen runs through the pure helpers and adds a
 * legend entry. End draws the legend. The y range persists across frames while Begin resets the
 * legend each frame.
 */
#include "Engine/Gui/LinePlot.h"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

// ---- Pure helpers -------------------------------------------------------------------------------

PlotRange PlotRange::Normalised() const {
    // Example: {3, 3} becomes {2.5, 3.5}; {5, 2} becomes {4.5, 5.5}; {NaN, NaN} becomes {0, 1}.
    PlotRange r = *this;
    if (!std::isfinite(r.min)) r.min = 0.0f;
    if (!std::isfinite(r.max)) r.max = r.min + 1.0f;
    if (!(r.max > r.min)) {
        const float base = r.min;
        r.min = base - 0.5f;
        r.max = base + 0.5f;
    }
    return r;
}

// Example: range {0, 10}, pivot 5, factor 0.8 gives {1, 9}, a span of 8; the pivot stays at half
// way. A span leaving PLOT_MIN_SPAN..PLOT_MAX_SPAN returns the range unchanged, so zooming stops
// there.
PlotRange ZoomRange(PlotRange range, float pivot, float factor) {
    if (!(factor > 0.0f) || !std::isfinite(factor) || !std::isfinite(pivot)) return range;
    const float span = range.Span() * factor;
    if (!(span >= PLOT_MIN_SPAN) || !(span <= PLOT_MAX_SPAN)) return range;
    return {pivot - (pivot - range.min) * factor, pivot + (range.max - pivot) * factor};
}

// One step up gives 0.8, one step down 1.25, so a step down undoes a step up.
float WheelZoomFactor(float wheel) { return std::pow(0.8f, wheel); }

// Linear map from a normalised range. Example: range {0, 10}, value 5, pixels 100..300 gives 200.
// Passing a larger p_min than p_max flips the axis, as the y axis does.
float RangeToPixel(PlotRange range, float value, float p_min, float p_max) {
    const PlotRange r = range.Normalised();
    return p_min + (value - r.min) / r.Span() * (p_max - p_min);
}

float PixelToRange(PlotRange range, float pixel, float p_min, float p_max) {
    const PlotRange r = range.Normalised();
    // A zero-width pixel interval would divide by zero.
    if (p_max == p_min) return r.min;
    return r.min + (pixel - p_min) / (p_max - p_min) * r.Span();
}

// Example: span 33, target 5 gives raw 6.6, magnitude 1, normalised 6.6, so the step is 5. Span
// 0.7 gives raw 0.14, magnitude 0.1, normalised 1.4, so the step is 0.1.
float NiceTickStep(float span, int target) {
    if (!(span > 0.0f) || !std::isfinite(span) || target < 1) return 0.0f;
    const float raw = span / static_cast<float>(target);
    const float magnitude = std::pow(10.0f, std::floor(std::log10(raw)));
    const float normalised = raw / magnitude;
    float nice = 10.0f;
    if (normalised < 1.5f) nice = 1.0f;
    else if (normalised < 3.5f) nice = 2.0f;
    else if (normalised < 7.5f) nice = 5.0f;
    return nice * magnitude;
}

// Example: range {0, 33}, step 5: first is 0, the loop yields 0, 5, ..., 30 and stops at 35, above
// 33. Doubles keep the product of index and step from drifting.
std::vector<float> TickValues(PlotRange range, float step) {
    std::vector<float> ticks;
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(range.min) || !std::isfinite(range.max)) return ticks;
    // A bound that is a multiple of the step up to float round-off still gets its tick.
    const double first = std::ceil(static_cast<double>(range.min) / step - 1e-4);
    // Caps the tick count so a tiny step over a wide range cannot loop long.
    for (int k = 0; k < 64; ++k) {
        const double value = (first + k) * step;
        if (value > static_cast<double>(range.max) + step * 1e-4) break;
        // Snap values that round-off left next to zero, so the label reads "0".
        ticks.push_back(std::fabs(value) < step * 1e-6 ? 0.0f : static_cast<float>(value));
    }
    return ticks;
}

// Example: offset -1, count 10 gives start 9; i = 3 gives (9 + 3) % 10 = 2. The long long sum
// avoids int overflow for large i.
int RingIndex(int i, int offset, int count) {
    if (count <= 0) return 0;
    const int start = ((offset % count) + count) % count;
    return static_cast<int>((static_cast<long long>(start) + i) % count);
}

float StridedValue(const float* first, int count, int offset, int stride, int i) {
    const int index = RingIndex(i, offset, count);
    // Steps `stride` bytes per record. memcpy reads the float without needing the address to be
    // float-aligned.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(first) + static_cast<std::ptrdiff_t>(index) * stride;
    float value = 0.0f;
    std::memcpy(&value, bytes, sizeof(float));
    return value;
}

namespace {

// Packs alpha in the top byte and red in the lowest, the GUI's packed colour layout.
constexpr u32 Rgb(u32 r, u32 g, u32 b) { return 0xFF000000u | (b << 16) | (g << 8) | r; }

constexpr std::array<u32, LINE_PLOT_COLOUR_COUNT> LINE_COLOURS{
    Rgb(76, 114, 176),   // blue
    Rgb(221, 132, 82),   // orange
    Rgb(85, 168, 104),   // green
    Rgb(196, 78, 82),    // red
    Rgb(129, 114, 179),  // purple
    Rgb(147, 120, 96),   // brown
    Rgb(218, 139, 195),  // pink
    Rgb(140, 140, 140),  // grey
    Rgb(204, 185, 116),  // sand
    Rgb(100, 181, 205),  // sky
    Rgb(255, 215, 0),    // gold
    Rgb(0, 200, 150),    // teal
    Rgb(240, 80, 200),   // magenta
    Rgb(160, 220, 60),   // lime
    Rgb(255, 255, 255),  // white
    Rgb(255, 120, 120),  // salmon
};

}  // namespace

u32 LinePlotColour(int index) {
    // The double modulo makes negative indices wrap too: -1 gives colour 15.
    const int i = ((index % LINE_PLOT_COLOUR_COUNT) + LINE_PLOT_COLOUR_COUNT) % LINE_PLOT_COLOUR_COUNT;
    return LINE_COLOURS[static_cast<std::size_t>(i)];
}

// Example: values 1, NaN, 2, 3 give two runs, one of a single point and one of two points, so no
// segment bridges the gap.
std::vector<std::vector<ImVec2>> LinePoints(PlotRange x, PlotRange y, PlotRect area, const float* first, int count,
                                            int offset, int stride, float x_scale, float x_start) {
    std::vector<std::vector<ImVec2>> runs;
    if (first == nullptr || count <= 0) return runs;
    std::vector<ImVec2> run;
    for (int i = 0; i < count; ++i) {
        const float value = StridedValue(first, count, offset, stride, i);
        const float xv = x_start + static_cast<float>(i) * x_scale;
        if (!std::isfinite(value) || !std::isfinite(xv)) {
            if (!run.empty()) runs.push_back(std::move(run));
            run.clear();
            continue;
        }
        // y maps from area.max.y to area.min.y, so larger values sit higher on screen.
        run.emplace_back(RangeToPixel(x, xv, area.min.x, area.max.x), RangeToPixel(y, value, area.max.y, area.min.y));
    }
    if (!run.empty()) runs.push_back(std::move(run));
    return runs;
}

// ---- The widget ---------------------------------------------------------------------------------

namespace {

constexpr float PAD = 4.0f;
// Room for the widest y tick label the graphs show; fixed so the plot does not shift while zooming.
constexpr const char* WIDEST_TICK_LABEL = "-0000.00";

// Decimals follow the step: 0.1 gives 1, 0.05 gives 2, and any step of 1 or more gives 0. At most
// 6.
void FormatTick(char* out, std::size_t size, float value, float step) {
    int decimals = 0;
    if (step > 0.0f && step < 1.0f) decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-4f)));
    std::snprintf(out, size, "%.*f", decimals, static_cast<double>(value));
}

}  // namespace

LinePlot::LinePlot(std::string title) : m_title(std::move(title)) {}

bool LinePlot::Begin(ImVec2 size) {
    // Cleared every frame, so FinishSetup runs again and line colours restart from the first.
    m_setup_done = false;
    m_legend.clear();
    const float avail = ImGui::GetContentRegionAvail().x;
    // Example: size.x -1 gives the available width minus one pixel; never below 1.
    const float width = std::max(1.0f, size.x > 0.0f ? size.x : avail + size.x);
    const float height = std::max(1.0f, size.y > 0.0f ? size.y : DEFAULT_HEIGHT);

    const ImVec2 origin = ImGui::GetCursorScreenPos();
    m_frame = {origin, ImVec2(origin.x + width, origin.y + height)};
    const float text_h = ImGui::GetTextLineHeight();
    const float label_w = ImGui::CalcTextSize(WIDEST_TICK_LABEL).x;
    // The area leaves room on the left for the widest tick label and at the top for the title. Its
    // max stays at least one pixel past its min, so spans never go to zero.
    m_area = {ImVec2(m_frame.min.x + label_w + 2.0f * PAD, m_frame.min.y + text_h + 2.0f * PAD),
              ImVec2(std::max(m_frame.min.x + label_w + 2.0f * PAD + 1.0f, m_frame.max.x - PAD),
                     std::max(m_frame.min.y + text_h + 2.0f * PAD + 1.0f, m_frame.max.y - PAD))};

    // Frame and area are already set, so the Get accessors stay valid even when the window skips
    // its items.
    if (ImGui::GetCurrentWindow()->SkipItems) return false;
    // The whole plot is one button-like item: hovering it takes the wheel from the window, and pressing in
    // it does not drag the window.
    ImGui::InvisibleButton(m_title.c_str(), ImVec2(width, height));
    const bool visible = ImGui::IsItemVisible();
    m_hovered = ImGui::IsItemHovered();
    if (m_hovered) ImGui::SetItemUsingMouseWheel();
    return visible;
}

void LinePlot::SetXRange(float min, float max) { m_x = {min, max}; }

void LinePlot::SetYRangeOnce(float min, float max) {
    // The flag is never reset, so a range zoomed by the user is not overwritten by later calls.
    if (m_y_set) return;
    m_y_set = true;
    m_y = {min, max};
    m_y_initial = m_y;
}

void LinePlot::FinishSetup() {
    if (m_setup_done) return;
    m_setup_done = true;

    const ImGuiIO& io = ImGui::GetIO();
    if (m_hovered && m_area.Contains(io.MousePos)) {
        if (io.MouseWheel != 0.0f) {
            // The pivot is the y value under the cursor, so that value stays under the pointer
            // while zooming.
            const float pivot = PixelToRange(m_y, io.MousePos.y, m_area.max.y, m_area.min.y);
            m_y = ZoomRange(m_y.Normalised(), pivot, WheelZoomFactor(io.MouseWheel));
        }
        // Restores the range from the first SetYRangeOnce call.
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) m_y = m_y_initial;
    }

    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImGuiStyle& style = ImGui::GetStyle();
    const u32 frame_bg = ImGui::GetColorU32(ImGuiCol_FrameBg);
    const u32 grid = ImGui::GetColorU32(ImGuiCol_Border);
    const u32 text = ImGui::GetColorU32(ImGuiCol_Text);

    draw->AddRectFilled(m_frame.min, m_frame.max, frame_bg, style.FrameRounding);
    const ImVec2 title_size = ImGui::CalcTextSize(m_title.c_str(), nullptr, true);
    // The title is measured and drawn only up to any "##", so text after it serves as the GUI id
    // but is not shown.
    draw->AddText(ImVec2((m_frame.min.x + m_frame.max.x - title_size.x) * 0.5f, m_frame.min.y + PAD), text, m_title.c_str(),
                  ImGui::FindRenderedTextEnd(m_title.c_str()));

    const PlotRange y = m_y.Normalised();
    const float step = NiceTickStep(y.Span(), 5);
    const float text_h = ImGui::GetTextLineHeight();
    char label[32];
    for (const float tick : TickValues(y, step)) {
        const float py = RangeToPixel(y, tick, m_area.max.y, m_area.min.y);
        draw->AddLine(ImVec2(m_area.min.x, py), ImVec2(m_area.max.x, py), grid);
        FormatTick(label, sizeof(label), tick, step);
        const float w = ImGui::CalcTextSize(label).x;
        // Labels are right-aligned PAD left of the area and vertically centred on their grid line.
        draw->AddText(ImVec2(m_area.min.x - PAD - w, py - text_h * 0.5f), text, label);
    }
    draw->AddRect(m_area.min, m_area.max, grid);
}

void LinePlot::Line(const char* label, const float* first, int count, int offset, int stride, float x_scale, float x_start) {
    FinishSetup();
    const u32 colour = LinePlotColour(static_cast<int>(m_legend.size()));
    m_legend.push_back({label, colour});

    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Clipping to the area keeps parts of lines outside the y range off the title and tick labels.
    draw->PushClipRect(m_area.min, m_area.max, true);
    for (const std::vector<ImVec2>& run : LinePoints(m_x, m_y, m_area, first, count, offset, stride, x_scale, x_start))
        draw->AddPolyline(run.data(), static_cast<int>(run.size()), colour, ImDrawFlags_None, 1.0f);
    draw->PopClipRect();
}

void LinePlot::End() {
    FinishSetup();
    if (m_legend.empty()) return;

    // Legend, north-west corner of the plot area: a swatch and the label per line, over a dimmed box.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float text_h = ImGui::GetTextLineHeight();
    float label_w = 0.0f;
    for (const LegendEntry& e : m_legend) label_w = std::max(label_w, ImGui::CalcTextSize(e.label.c_str()).x);
    const ImVec2 box_min(m_area.min.x + PAD, m_area.min.y + PAD);
    // Width is three paddings, a square swatch and the widest label. Height is one padding plus a
    // line and padding per entry: two entries with text height 13 give 4 + 2 × 17 = 38.
    const ImVec2 box_max(box_min.x + PAD * 3.0f + text_h + label_w, box_min.y + PAD + static_cast<float>(m_legend.size()) * (text_h + PAD));

    draw->PushClipRect(m_area.min, m_area.max, true);
    draw->AddRectFilled(box_min, box_max, ImGui::GetColorU32(ImGuiCol_PopupBg, 0.75f));
    draw->AddRect(box_min, box_max, ImGui::GetColorU32(ImGuiCol_Border));
    const u32 text = ImGui::GetColorU32(ImGuiCol_Text);
    float y = box_min.y + PAD;
    for (const LegendEntry& e : m_legend) {
        const ImVec2 swatch(box_min.x + PAD, y);
        draw->AddRectFilled(swatch, ImVec2(swatch.x + text_h, swatch.y + text_h), e.colour);
        draw->AddText(ImVec2(swatch.x + text_h + PAD, y), text, e.label.c_str());
        y += text_h + PAD;
    }
    draw->PopClipRect();
}
