#include "Activities/WheelZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Camera.h"

namespace {

TEST(WheelZoom, StepsPerStartedNotch) {
    struct Case {
        float wheel;
        i32 steps;  // > 0 out, < 0 in
    };
    const Case cases[] = {
        {0.0f, 0},
        {-2.5f, 3},  // toward the player: three steps out
        {0.5f, -1},  // a started notch away: one step in
        {-1.0f, 1},
        {1.0f, -1},
        {3.0f, -3},
        {-0.01f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(WheelZoomSteps(c.wheel), c.steps) << "wheel " << c.wheel;
}

TEST(WheelZoom, AppliedStepsMatchSingleCameraSteps) {
    const auto view_after = [](float wheel) {
        Camera camera(glm::vec3(0.0f), 1280.0f, 720.0f);
        ApplyWheelZoom(camera, wheel);
        return camera.GetViewSize();
    };
    const auto view_after_steps = [](float direction, int count) {
        Camera camera(glm::vec3(0.0f), 1280.0f, 720.0f);
        for (int i = 0; i < count; ++i) camera.Zoom(direction);
        return camera.GetViewSize();
    };
    EXPECT_EQ(view_after(-2.5f), view_after_steps(1.0f, 3));
    EXPECT_EQ(view_after(0.5f), view_after_steps(-1.0f, 1));
    EXPECT_EQ(view_after(0.0f), glm::vec2(1280.0f, 720.0f));
    EXPECT_GT(view_after(-2.5f).y, 720.0f) << "out shows more of the map";
    EXPECT_LT(view_after(0.5f).y, 720.0f);
}

TEST(WheelZoom, AFloodOfNotchesIsBounded) {
    // A huge wheel value must not stall the frame in a loop of billions of steps.
    EXPECT_LE(std::abs(WheelZoomSteps(1e30f)), 64);
    EXPECT_LE(std::abs(WheelZoomSteps(-std::numeric_limits<float>::infinity())), 64);
}

}  // namespace
