#include "Engine/ClearPlace.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Engine/GuiUtils.h"

namespace {

// A thousandth of a pixel: the most that float arithmetic takes off a size that is whole.
constexpr float ROUNDING = 1.0e-3f;

// The taken rectangles grown by the margin: a place may touch them, and stands `margin` off the real ones.
std::vector<Rect> Grown(std::span<const Rect> taken, float margin) {
    std::vector<Rect> out;
    out.reserve(taken.size());
    for (const Rect& r : taken) out.push_back({r.x0 - margin, r.y0 - margin, r.x1 + margin, r.y1 + margin});
    return out;
}

// How far down from `top` the columns x0..x1 are free, at most to `bottom`: the lowest y they are free
// to; `top` itself when a taken rectangle reaches over `top` there.
float FreeBottom(float x0, float x1, float top, float bottom, std::span<const Rect> taken) {
    for (const Rect& r : taken) {
        if (r.x1 <= x0 || r.x0 >= x1 || r.y1 <= top) continue;
        if (r.y0 <= top) return top;
        bottom = std::min(bottom, r.y0);
    }
    return bottom;
}

// Whether the two share some area; touching edges share none.
bool Covers(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

}  // namespace

Rect FirstClearPlace(glm::vec2 display, glm::vec2 wanted, std::span<const Rect> taken, float margin) {
    const std::vector<Rect> grown = Grown(taken, margin);
    const Rect free{margin, margin, display.x - margin, display.y - margin};

    std::vector<float> tops{free.y0};
    for (const Rect& r : grown)
        if (r.y1 > free.y0 && r.y1 < free.y1) tops.push_back(r.y1);
    std::sort(tops.begin(), tops.end());

    // Right edges from the right, then left edges from the left: the top-right corner is tried first.
    std::vector<float> rights{free.x1}, lefts{free.x0};
    for (const Rect& r : grown) {
        if (r.x0 > free.x0 && r.x0 < free.x1) rights.push_back(r.x0);
        if (r.x1 > free.x0 && r.x1 < free.x1) lefts.push_back(r.x1);
    }
    std::sort(rights.begin(), rights.end(), std::greater<>());
    std::sort(lefts.begin(), lefts.end());

    Rect best{};
    float best_area = 0.0f;
    // One place: `edge` is its right edge (or its left one), `width` its widest. True when it has room
    // for the whole size (it is then `best`); else it becomes `best` when larger.
    const auto try_place = [&](float top, float edge, bool from_right, float width) {
        const float w = std::min(width, wanted.x);
        // Clamped: a width up to the free area's edge may round past it.
        const float x0 = from_right ? std::max(edge - w, free.x0) : edge;
        const float x1 = from_right ? edge : std::min(edge + w, free.x1);
        if (x1 <= x0) return false;
        const float y1 = std::min(top + wanted.y, FreeBottom(x0, x1, top, free.y1, grown));
        if (y1 <= top) return false;
        const Rect place{x0, top, x1, y1};
        if (x1 - x0 >= wanted.x - ROUNDING && y1 - top >= wanted.y - ROUNDING) {
            best = place;
            return true;
        }
        const float area = (x1 - x0) * (y1 - top);
        if (area > best_area) {
            best_area = area;
            best = place;
        }
        return false;
    };
    // At every height and edge, the whole width, then the widths that stop short of each taken
    // rectangle, in case one stands in the way.
    for (const float top : tops) {
        for (const float right : rights) {
            if (try_place(top, right, true, wanted.x)) return best;
            for (const Rect& r : grown)
                if (r.x1 < right && try_place(top, right, true, right - r.x1)) return best;
        }
        for (const float left : lefts) {
            if (try_place(top, left, false, wanted.x)) return best;
            for (const Rect& r : grown)
                if (r.x0 > left && try_place(top, left, false, r.x0 - left)) return best;
        }
    }
    if (best_area > 0.0f) return best;
    return {free.x1 - wanted.x, free.y0, free.x1, free.y0 + wanted.y};
}

Rect RememberedOrClearPlace(glm::vec2 display, const Rect& remembered, std::span<const Rect> windows, std::span<const Rect> also_clear,
                            float margin) {
    const glm::vec2 size{remembered.Width(), remembered.Height()};
    const glm::vec2 kept = KeptOnDisplay({remembered.x0, remembered.y0}, size, display);
    const Rect there{kept.x, kept.y, kept.x + size.x, kept.y + size.y};
    if (std::none_of(windows.begin(), windows.end(), [&there](const Rect& w) { return Covers(there, w); })) return there;
    std::vector<Rect> taken(windows.begin(), windows.end());
    taken.insert(taken.end(), also_clear.begin(), also_clear.end());
    return FirstClearPlace(display, size, taken, margin);
}
