#pragma once
// Where a window opens clear of what the display already shows: the other windows that open with it
// and the pointer (a window opened under the pointer takes the player's next click). A window opened
// at a fixed corner covers whatever stands there on a small display; this looks for the room instead.
#include <glm/vec2.hpp>

#include <span>

#include "Engine/Rect.h"

// A place of at most `wanted` on a display of this size, at least `margin` from its edges and from
// every rectangle of `taken`. The places tried stand against the display's edges and those of the
// taken rectangles, from the top down and, at each height, from the right: the first with room for the
// whole size, else the first of the largest area. With no room anywhere: the whole size in the
// display's top-right corner, over what stands there.
Rect FirstClearPlace(glm::vec2 display, glm::vec2 wanted, std::span<const Rect> taken, float margin);

// Where a window remembered at `remembered` (a saved layout, or where it was left) opens among
// `windows`, which open with it: where it was, moved whole onto the display (KeptOnDisplay), when it
// covers none of them there; otherwise the first clear place for its size, away from `windows` and
// from `also_clear` (the pointer). The player's place is kept wherever it leaves the others in view.
Rect RememberedOrClearPlace(glm::vec2 display, const Rect& remembered, std::span<const Rect> windows, std::span<const Rect> also_clear,
                            float margin);
