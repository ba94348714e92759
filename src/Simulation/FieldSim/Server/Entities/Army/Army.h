#pragma once
// STUB until the armies land: what the battle world calls of an Army. FrontWidthFor is complete; the
// rest is an empty place. Replaced wholesale by the army's own header.
#include <algorithm>

#include "Engine/Types.h"

class LineRenderer;

class Army {
public:
    // The width of the front an army of this many soldiers deploys on: it grows with n up to 199
    // soldiers, runs in a saw-tooth between 50 and 75 up to 1099, then grows as n / 20 up to 800.
    static float FrontWidthFor(i32 soldiers)
    {
        const i32 divisor = soldiers <= 199 ? 2 : soldiers <= 1099 ? soldiers / 100 : 10;
        return std::min(800.0f, static_cast<float>(soldiers) / static_cast<float>(divisor) * 0.5f);
    }

    void DebugDraw(LineRenderer&) const {}
};
