#pragma once
// Animated sprite-sheet thumbnails for the menus. Every call of one drawing function shares one clock,
// so all thumbnails on screen step together, at most one frame per GUI frame however many are drawn.
#include "Engine/Types.h"

class SpriteSheet;
struct SpriteSheetThumbnail;

// The shared clock of one drawing function: advanced by the first call in each GUI frame.
class ThumbnailClock {
public:
    // First call in GUI frame `gui_frame`: adds dt_seconds; once the sum exceeds 0.03333 × speed it
    // restarts at 0 and the counter steps by one. Later calls in the same frame change nothing.
    // Returns the counter.
    u64 Advance(i32 gui_frame, float dt_seconds, float speed);
    u64 Count() const { return m_count; }

private:
    i32 m_last_frame = -1;
    u64 m_count = 0;
    float m_elapsed = 0.0f;
};

// The sheet frame shown at counter k: start + k mod len. A length below 1 would divide by zero; the
// loader refuses such thumbnails, and here they show their start frame.
u32 ThumbnailFrame(i32 start, i32 len, u64 k);

// An image button of size × size pixels showing the thumbnail's animation, with the label as tooltip.
// True when clicked. Null sheets draw nothing and return false.
bool DrawAnimatedImageButton(const char* label, const SpriteSheet* sheet, const SpriteSheetThumbnail& thumbnail,
                             float size, float speed);

// The same kind of animation as a plain image of (cell − 2·inset)·scale pixels, white border. The
// menu does not use it.
void DrawAnimatedImage(const SpriteSheet* sheet, i32 start, i32 len, float scale, float speed, i32 inset);
