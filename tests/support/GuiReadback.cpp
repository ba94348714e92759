#include "support/GuiReadback.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

struct DrawnGlyph {
    char c;
    ImVec2 min, max;
    float pen_x, pen_y, advance;  // pen_y: the line's pen height, then the line's number
};

// The font atlas places every glyph at its own texture corner: the corner identifies the glyph.
std::map<std::pair<float, float>, const ImFontGlyph*> GlyphsByCorner(const ImFont& font) {
    std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
    for (const ImFontGlyph& g : font.Glyphs)
        if (g.Visible && g.Codepoint < 128) glyphs[{g.U0, g.V0}] = &g;
    return glyphs;
}

std::vector<DrawnGlyph> DrawnGlyphs(const ImDrawList& list, const ImFont& font) {
    const auto glyphs = GlyphsByCorner(font);
    std::vector<DrawnGlyph> out;
    const ImVector<ImDrawVert>& v = list.VtxBuffer;
    // A character is a quad of four vertices: top-left, top-right, bottom-right, bottom-left, carrying
    // its glyph's texture corners. A glyph cut by a clip rectangle has other coordinates and is skipped.
    for (int i = 0; i + 3 < v.Size; ++i) {
        const auto found = glyphs.find({v[i].uv.x, v[i].uv.y});
        if (found == glyphs.end()) continue;
        const ImFontGlyph& g = *found->second;
        if (v[i + 1].uv.x != g.U1 || v[i + 1].uv.y != g.V0 || v[i + 2].uv.x != g.U1 || v[i + 2].uv.y != g.V1 ||
            v[i + 3].uv.x != g.U0 || v[i + 3].uv.y != g.V1)
            continue;
        const ImVec2 min = v[i].pos, max = v[i + 2].pos;
        const float scale = g.X1 > g.X0 ? (max.x - min.x) / (g.X1 - g.X0) : 1.0f;
        out.push_back({static_cast<char>(g.Codepoint), min, max, min.x - g.X0 * scale, min.y - g.Y0 * scale, g.AdvanceX * scale});
        i += 3;
    }
    return out;
}

}  // namespace

std::vector<GuiTextLine> WindowTextLines(const char* window) {
    std::vector<GuiTextLine> lines;
    const ImGuiWindow* w = ImGui::FindWindowByName(window);
    if (w == nullptr || !w->Active || w->DrawList == nullptr || ImGui::GetIO().Fonts->Fonts.empty()) return lines;
    const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
    std::vector<DrawnGlyph> glyphs = DrawnGlyphs(*w->DrawList, font);
    // One line per pen height (half a pixel of tolerance for rounding), each read left to right.
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.pen_y < b.pen_y; });
    std::vector<int> line_of(glyphs.size(), 0);
    for (size_t i = 1; i < glyphs.size(); ++i)
        line_of[i] = line_of[i - 1] + (glyphs[i].pen_y - glyphs[i - 1].pen_y > 0.5f ? 1 : 0);
    for (size_t i = 0; i < glyphs.size(); ++i) glyphs[i].pen_y = static_cast<float>(line_of[i]);
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) {
        return a.pen_y != b.pen_y ? a.pen_y < b.pen_y : a.pen_x < b.pen_x;
    });
    const ImFontGlyph* space = font.FindGlyphNoFallback(' ');
    const float space_advance = space != nullptr && space->AdvanceX > 0.0f ? space->AdvanceX : font.FontSize * 0.5f;
    const DrawnGlyph* previous = nullptr;
    for (const DrawnGlyph& g : glyphs) {
        if (previous == nullptr || g.pen_y != previous->pen_y) {
            lines.emplace_back();
        } else {
            // Spaces are not drawn: the gap after the previous character's advance holds them.
            const float gap = g.pen_x - (previous->pen_x + previous->advance);
            const int spaces = static_cast<int>(std::lround(gap / space_advance));
            for (int s = 0; s < std::max(spaces, gap > space_advance * 0.5f ? 1 : 0); ++s) {
                GuiTextLine& line = lines.back();
                line.text += ' ';
                line.char_min.push_back(ImVec2(previous->max.x, previous->min.y));
                line.char_max.push_back(ImVec2(g.min.x, previous->max.y));
            }
        }
        GuiTextLine& line = lines.back();
        line.text += g.c;
        line.char_min.push_back(g.min);
        line.char_max.push_back(g.max);
        previous = &g;
    }
    return lines;
}

std::string WindowText(const char* window) {
    std::string text;
    for (const GuiTextLine& line : WindowTextLines(window)) {
        if (!text.empty()) text += '\n';
        text += line.text;
    }
    return text;
}

std::vector<GuiTextRect> FindLabel(const char* window, std::string_view label) {
    std::vector<GuiTextRect> found;
    if (label.empty()) return found;
    for (const GuiTextLine& line : WindowTextLines(window)) {
        for (size_t at = line.text.find(label); at != std::string::npos; at = line.text.find(label, at + 1)) {
            const size_t end = at + label.size();
            const bool whole = (at == 0 || line.text[at - 1] == ' ') && (end == line.text.size() || line.text[end] == ' ');
            if (!whole) continue;
            GuiTextRect rect{line.char_min[at], line.char_max[at]};
            for (size_t i = at; i < end; ++i) {
                rect.min = ImVec2(std::min(rect.min.x, line.char_min[i].x), std::min(rect.min.y, line.char_min[i].y));
                rect.max = ImVec2(std::max(rect.max.x, line.char_max[i].x), std::max(rect.max.y, line.char_max[i].y));
            }
            found.push_back(rect);
        }
    }
    return found;
}

std::string TooltipText() {
    // The GUI draws a tooltip in a window of its own, named after the count of tooltips overridden in
    // that frame: the first one is "##Tooltip_00".
    const ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
    if (w == nullptr || !w->Active) return "";
    return WindowText("##Tooltip_00");
}

bool UnderGuiWindow(glm::vec2 pixel) {
    for (const ImGuiWindow* w : GImGui->Windows) {
        if (!w->Active || w->Hidden || (w->Flags & ImGuiWindowFlags_Tooltip) != 0) continue;
        if (pixel.x >= w->Pos.x && pixel.y >= w->Pos.y && pixel.x < w->Pos.x + w->Size.x && pixel.y < w->Pos.y + w->Size.y) return true;
    }
    return false;
}
