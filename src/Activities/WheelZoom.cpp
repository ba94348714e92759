#include "Activities/WheelZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Camera.h"

namespace {
// Far beyond any real wheel, and small enough that a flood of wheel events cannot stall a frame.
constexpr float MAX_STEPS = 64.0f;
}  // namespace

i32 WheelZoomSteps(float wheel) {
    if (wheel == 0.0f || std::isnan(wheel)) return 0;
    const float steps = std::min(std::ceil(std::fabs(wheel)), MAX_STEPS);
    return wheel < 0.0f ? static_cast<i32>(steps) : -static_cast<i32>(steps);
}

void ApplyWheelZoom(Camera& camera, float wheel) {
    const i32 steps = WheelZoomSteps(wheel);
    const float direction = steps > 0 ? 1.0f : -1.0f;
    for (i32 i = 0; i < std::abs(steps); ++i) camera.Zoom(direction);
}
