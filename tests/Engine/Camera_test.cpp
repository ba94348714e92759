/*
 * Checks Camera's mapping between screen pixels and world coordinates, its view-projection matrix,
 * zooming, key panning, resizing and visibility tests. A camera is built from a position (x, y,
 * z), a viewport size and an optional projection mode, and its view size starts equal to the
 * viewport, so one pixel is one world unit. SetViewSize, Zoom and Resize change the view size, and
 * with it the world units per pixel. Pan, Move and CenterOn change only x and y of the position.
 */
#include "Engine/Camera.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

// Compares each component within the tolerance and labels any failure with what.
void ExpectVecNear(glm::vec2 got, glm::vec2 expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
}

TEST(Camera, ScreenToWorldByProjectionMode) {
    // With the default mode and the view equal to the viewport, a pixel maps to position plus the
    // pixel offset: (800, 450) + (10, 20) = (810, 470). ScreenToWorld3 adds a z of 1.
    const Camera ortho({10, 20, 100}, 1600, 900);
    EXPECT_EQ(ortho.ScreenToWorld(800, 450), glm::vec2(810, 470));
    EXPECT_EQ(ortho.ScreenToWorld(0, 0), glm::vec2(10, 20));
    EXPECT_EQ(ortho.ScreenToWorld3(800, 450), glm::vec3(810, 470, 1));

    // In mode 0, ScreenToWorld gives (-1, -1) while ScreenToWorld3 still maps normally; any other
    // mode, such as 7, gives (0, 0).
    const Camera mode0({10, 20, 0}, 1600, 900, 0);
    EXPECT_EQ(mode0.ScreenToWorld(800, 450), glm::vec2(-1, -1));
    EXPECT_EQ(mode0.ScreenToWorld3(800, 450), glm::vec3(810, 470, 1));
    const Camera other({10, 20, 0}, 1600, 900, 7);
    EXPECT_EQ(other.ScreenToWorld(800, 450), glm::vec2(0, 0));
}

TEST(Camera, ScreenToWorldScalesWithTheView) {
    Camera camera({-5, 3, 0}, 1000, 500);
    // The scale is view over viewport, 0.1: (1000, 500) becomes (100, 50) plus (-5, 3) = (95, 53),
    // and (250, 100) becomes (25, 10) + (-5, 3) = (20, 13).
    camera.SetViewSize({100, 50});
    EXPECT_EQ(camera.ScreenToWorld(1000, 500), glm::vec2(95, 53));
    EXPECT_EQ(camera.ScreenToWorld(250, 100), glm::vec2(20, 13));
}

TEST(Camera, ViewProjectionMapsTheViewOntoClipSpace) {
    Camera camera({100, 50, 0}, 800, 600);
    // A 40 by 30 view from (100, 50) spans world x 100..140 onto clip -1..1 and world y 50..80
    // onto clip +1..-1, so (120, 65) lands at clip (0, 0).
    camera.SetViewSize({40, 30});
    const glm::mat4 m = camera.GetViewProjection();
    struct Case {
        glm::vec2 world;
        glm::vec2 clip;
    };
    // World y grows downward on the screen, so the top-left corner is at clip (-1, +1).
    const Case cases[] = {{{100, 50}, {-1, 1}}, {{140, 80}, {1, -1}}, {{120, 65}, {0, 0}}, {{140, 50}, {1, 1}}};
    for (const auto& c : cases) {
        const glm::vec4 clip = m * glm::vec4(c.world, 0, 1);
        EXPECT_NEAR(clip.x, c.clip.x, 1e-5f);
        EXPECT_NEAR(clip.y, c.clip.y, 1e-5f);
        EXPECT_FLOAT_EQ(clip.w, 1.0f);
    }
    // Larger z is in front: it gets the smaller depth, inside the clip range.
    const float depth_back = (m * glm::vec4(120, 65, -500, 1)).z;
    const float depth_front = (m * glm::vec4(120, 65, 500, 1)).z;
    EXPECT_LT(depth_front, depth_back);
    EXPECT_GT(depth_front, -1.0f);
    EXPECT_LT(depth_back, 1.0f);
}

// The angles turn the world about its origin, in degrees, z first, then y, then x; the position then
// moves the view as without them.
TEST(Camera, ViewProjectionTurnsTheWorldByTheAngles) {
    struct Case {
        glm::vec3 angles;
        glm::vec2 world;
        glm::vec2 clip;
    };
    // Each point turns onto (110, 60), 10 units right of and below the camera's position: clip (-0.5, 1/3).
    const Case cases[] = {
        {{0, 0, 90}, {60, -110}, {-0.5f, 1.0f / 3.0f}},     // (x, y) -> (-y, x): (110, 60)
        {{180, 0, 0}, {110, -60}, {-0.5f, 1.0f / 3.0f}},    // (x, y) -> (x, -y)
        {{0, 180, 0}, {-110, 60}, {-0.5f, 1.0f / 3.0f}},    // (x, y) -> (-x, y)
        {{180, 0, 90}, {-60, -110}, {-0.5f, 1.0f / 3.0f}},  // z first: (110, -60), then x: (110, 60)
    };
    for (const Case& c : cases) {
        // With a 40 by 30 view from (100, 50), the point (110, 60) is a quarter of the way across
        // and a third of the way down: clip x = -1 + 2 × 10/40 = -0.5 and clip y = 1 - 2 × 10/30 =
        // 1/3.
        Camera camera({100, 50, 0}, 800, 600);
        camera.SetViewSize({40, 30});
        // A fresh camera for each case keeps the angles of one case from affecting the next.
        camera.SetAngles(c.angles);
        const glm::vec4 clip = camera.GetViewProjection() * glm::vec4(c.world, 0, 1);
        EXPECT_NEAR(clip.x, c.clip.x, 1e-4f) << c.angles.x << ", " << c.angles.y << ", " << c.angles.z;
        EXPECT_NEAR(clip.y, c.clip.y, 1e-4f) << c.angles.x << ", " << c.angles.y << ", " << c.angles.z;
    }
}

TEST(Camera, WorldToScreenUndoesScreenToWorld) {
    // The position is not whole, so the round trip carries float error, and 0.02 pixels allows for
    // it. The outer loop repeats the check at three zoom levels.
    Camera camera({37.5f, -12.25f, 100}, 1600, 900);
    for (int i = 0; i < 3; ++i) {
        for (auto [x, y] : {std::pair{0, 0}, {800, 450}, {1599, 1}, {3, 899}, {1234, 567}}) {
            const glm::vec2 back = camera.WorldToScreen(camera.ScreenToWorld(x, y));
            EXPECT_NEAR(back.x, x, 0.02f) << "zoom " << i;
            EXPECT_NEAR(back.y, y, 0.02f) << "zoom " << i;
        }
        // A negative direction zooms in, shrinking the view; two steps are taken between passes.
        camera.Zoom(-1);
        camera.Zoom(-1);
    }
}

TEST(Camera, CenterOnAndGetCenter) {
    Camera camera({0, 0, 100}, 200, 100);
    // GetCenter is the position plus half the view: (0, 0) + (100, 50). CenterOn sets the position
    // to target minus half the view: (10, 20) - (100, 50) = (-90, -30), with z kept.
    EXPECT_EQ(camera.GetCenter(), glm::vec2(100, 50));
    camera.CenterOn({10, 20});
    EXPECT_EQ(camera.GetPosition(), glm::vec3(-90, -30, 100));
    EXPECT_EQ(camera.GetCenter(), glm::vec2(10, 20));
}

struct ZoomCase {
    const char* name;
    glm::vec2 view;       // starting view size; the viewport is 1600 by 900
    float direction;
    glm::vec2 expected;   // view size after one step
};

TEST(Camera, ZoomSteps) {
    // A step changes the height and changes the width by the same step times the viewport's
    // aspect, so the view keeps that shape and the centre stays put.
    constexpr float aspect = 1600.0f / 900.0f;
    // A full step is 20 high. A view smaller than the ease size takes a smaller step, 10 at 100 by
    // 100. A direction of 0 zooms in, and zooming in never goes below 8 high.
    const ZoomCase cases[] = {
        {"out from a wide view adds 20 high", {1600, 900}, 1, {1600 + 20 * aspect, 920}},
        {"in from a wide view takes 20 off", {1600, 900}, -1, {1600 - 20 * aspect, 880}},
        {"zero zooms in", {1600, 900}, 0, {1600 - 20 * aspect, 880}},
        {"halfway eased step is 10", {100, 100}, 1, {100 + 10 * aspect, 110}},
        {"in from the closest view stays there", {8 * aspect, 8}, -1, {8 * aspect, 8}},
        {"in past the closest view stops at 8 high", {1600, 12}, -1, {8 * aspect, 8}},
    };
    for (const auto& c : cases) {
        Camera camera({50, 60, 0}, 1600, 900);
        camera.SetViewSize(c.view);
        // The centre is read before zooming so the test can check that zooming keeps it fixed.
        const glm::vec2 centre = camera.GetCenter();
        camera.Zoom(c.direction);
        ExpectVecNear(camera.GetViewSize(), c.expected, 1e-3f, c.name);
        ExpectVecNear(camera.GetCenter(), centre, 1e-3f, c.name);
    }
}

TEST(Camera, ZoomEaseSizeIsAnEighthOfTheViewport) {
    const Camera camera({0, 0, 0}, 1600, 900);
    // One eighth of the viewport: 1600 / 8 = 200 and 900 / 8 = 112.5.
    EXPECT_EQ(camera.ZoomEaseSize(), glm::vec2(200, 112.5f));
}

TEST(Camera, RepeatedZoomInSettlesAtTheClosestView) {
    Camera camera({0, 0, 0}, 1600, 900);
    // The eased steps shrink as the view closes in, but 2000 of them still settle at exactly the
    // closest view, 8 high and 8 × 16/9 wide. The centre stays at the starting (800, 450).
    for (int i = 0; i < 2000; ++i) camera.Zoom(-1);
    EXPECT_NEAR(camera.GetViewSize().y, 8.0f, 1e-4f);
    EXPECT_NEAR(camera.GetViewSize().x, 8.0f * 1600 / 900, 1e-4f);
    EXPECT_NEAR(camera.GetCenter().x, 800, 1e-2f);
    EXPECT_NEAR(camera.GetCenter().y, 450, 1e-2f);
}

TEST(Camera, PanWithKeys) {
    struct Case {
        const char* name;
        std::initializer_list<SDL_Scancode> keys;
        glm::vec2 moved;  // in quarters of the view width (400 / 4 = 100)
    };
    const Case cases[] = {
        {"nothing held", {}, {0, 0}},
        {"W moves up", {SDL_SCANCODE_W}, {0, -100}},
        {"Up moves up", {SDL_SCANCODE_UP}, {0, -100}},
        {"W and Up do not add up", {SDL_SCANCODE_W, SDL_SCANCODE_UP}, {0, -100}},
        {"S moves down", {SDL_SCANCODE_S}, {0, 100}},
        {"W and S cancel", {SDL_SCANCODE_W, SDL_SCANCODE_S}, {0, 0}},
        {"A and Right cancel", {SDL_SCANCODE_A, SDL_SCANCODE_RIGHT}, {0, 0}},
        {"Left and Down", {SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN}, {-100, 100}},
        {"D moves right", {SDL_SCANCODE_D}, {100, 0}},
        {"unrelated key", {SDL_SCANCODE_Q}, {0, 0}},
    };
    for (const auto& c : cases) {
        // Indexed by scancode like SDL's keyboard state array; a nonzero entry means the key is
        // held.
        std::array<u8, SDL_NUM_SCANCODES> keys{};
        for (SDL_Scancode k : c.keys) keys[k] = 1;
        Camera camera({10, 20, 5}, 800, 600);
        camera.SetViewSize({400, 300});
        // The move is frame time times view width over 4000: 1000 × 400 / 4000 = 100. Opposite
        // keys cancel, two keys for the same direction count once, and z never changes.
        camera.Pan(1000.0f, keys.data());
        EXPECT_EQ(camera.GetPosition(), glm::vec3(10 + c.moved.x, 20 + c.moved.y, 5)) << c.name;
    }
}

TEST(Camera, PanScalesWithFrameTime) {
    std::array<u8, SDL_NUM_SCANCODES> keys{};
    keys[SDL_SCANCODE_D] = 1;
    Camera camera({0, 0, 0}, 800, 600);
    camera.Pan(16.0f, keys.data());
    // The default view is 800 wide: 16 × 800 / 4000 = 3.2 world units.
    EXPECT_FLOAT_EQ(camera.GetPosition().x, 16.0f * 800 / 4000);
}

TEST(Camera, ResizeKeepsTheScaleAndThePosition) {
    Camera camera({5, 6, 7}, 800, 600);
    camera.SetViewSize({80, 60});
    // Resize keeps world units per pixel: 80 by 60 over 800 by 600 is 0.1, so 1600 by 1200 gives
    // 160 by 120, and 400 by 1200 gives 40 by 120. The position is untouched.
    camera.Resize(1600, 1200);
    EXPECT_EQ(camera.GetViewport(), glm::vec2(1600, 1200));
    EXPECT_EQ(camera.GetViewSize(), glm::vec2(160, 120));
    EXPECT_EQ(camera.GetPosition(), glm::vec3(5, 6, 7));
    camera.Resize(400, 1200);
    EXPECT_EQ(camera.GetViewSize(), glm::vec2(40, 120));
}

TEST(Camera, ResizeToNothingIsIgnored) {
    // A minimised window reports a zero size; the camera must come back intact afterwards.
    for (auto [w, h] : {std::pair{0.0f, 0.0f}, {800.0f, 0.0f}, {0.0f, 600.0f}, {-10.0f, 600.0f}, {NAN, 600.0f}}) {
        Camera camera({5, 6, 7}, 800, 600);
        camera.SetViewSize({80, 60});
        camera.Resize(w, h);
        camera.Resize(1600, 1200);
        EXPECT_EQ(camera.GetViewSize(), glm::vec2(160, 120)) << w << "x" << h;
        EXPECT_EQ(camera.ScreenToWorld(1600, 1200), glm::vec2(165, 126)) << w << "x" << h;
    }
    // A camera built on a zero viewport takes a scale of 1 at its first real resize, so the view
    // equals the new viewport.
    Camera built_empty({0, 0, 0}, 0, 0);
    built_empty.Resize(640, 480);
    EXPECT_EQ(built_empty.GetViewSize(), glm::vec2(640, 480));
    EXPECT_EQ(built_empty.ScreenToWorld(320, 240), glm::vec2(320, 240));
}

TEST(Camera, IsVisibleIncludesTheMarginEdge) {
    // The view equals the 100 by 50 viewport, so with margin 5 a point is visible when x is in [5,
    // 115] and y is in [15, 75], edges included.
    Camera camera({10, 20, 0}, 100, 50);
    struct Case {
        glm::vec2 p;
        bool visible;
    };
    // View from (10, 20) to (110, 70), margin 5.
    const Case cases[] = {
        {{60, 40}, true},   {{5, 15}, true},      {{115, 75}, true},     {{115, 15}, true},
        {{4.99f, 40}, false}, {{115.01f, 40}, false}, {{60, 14.99f}, false}, {{60, 75.01f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(camera.IsVisible(c.p, 5), c.visible) << c.p.x << "," << c.p.y;
}

TEST(Camera, MoveAddsAnOffset) {
    Camera camera({1, 2, 3}, 100, 100);
    // Move adds to x and y only; z stays 3.
    camera.Move({-4, 10});
    EXPECT_EQ(camera.GetPosition(), glm::vec3(-3, 12, 3));
}

}  // namespace
