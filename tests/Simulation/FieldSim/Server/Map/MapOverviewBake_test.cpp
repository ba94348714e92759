// The first view from afar of a map far larger than the shipped one: the frame goes on while the
// overview bakes on its worker thread, and the field shows once the bake is done.
#include "Simulation/FieldSim/Server/Map/MapOverviewBake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "Engine/Camera.h"
#include "Module/Module.h"
#include "Renderer/RenderTestSupport.h"
#include "Renderer/SpriteRenderer.h"
#include "Simulation/FieldSim/Server/Map/FieldMap.h"
#include "Simulation/FieldSim/Server/Map/MapOverview.h"
#include "support/GLContext.h"

namespace {

using Clock = std::chrono::steady_clock;

u32 Colour(u32 r, u32 g, u32 b) { return r | g << 8 | b << 16 | 0xFF000000u; }

// The map tool's largest field with a million objects of each kind, in patches of four tile colours.
FieldMap LargeField() {
    constexpr i32 SIDE = 4096;
    constexpr int OBJECTS = 1000000;
    std::vector<i32> tiles(static_cast<size_t>(SIDE) * SIDE);
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i] = static_cast<i32>((i / 7 + i / SIDE / 5) % 4);
    auto scatter = [](u32 seed) {
        std::vector<MapObject> objects(OBJECTS);
        u32 state = seed;
        for (MapObject& o : objects) {
            state = state * 1664525u + 1013904223u;
            const float x = static_cast<float>(state >> 20) / 4096.0f * SIDE;
            state = state * 1664525u + 1013904223u;
            const float y = static_cast<float>(state >> 20) / 4096.0f * SIDE;
            o = MapObject{{x, y}, state % 2};
        }
        return objects;
    };
    const std::vector<u32> colours{Colour(200, 40, 30), Colour(30, 200, 40), Colour(40, 50, 230), Colour(240, 230, 40)};
    return FieldMap({0, 0}, SIDE, SIDE, std::move(tiles), scatter(1), scatter(2), scatter(3),
                    rtest::MakeSheet(4, 1, 4, 1, colours), rtest::MakeSolidSheet(Colour(90, 90, 90)),
                    rtest::MakeSolidSheet(Colour(60, 120, 60)), rtest::MakeSolidSheet(Colour(20, 80, 20)));
}

class MapOverviewBakeTest : public GLContextTest {};

TEST_F(MapOverviewBakeTest, TheFirstFarFrameOfALargeMapGoesOnWhileTheOverviewBakes) {
    FieldMap map = LargeField();
    Module module;
    SpriteRenderer renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
    Camera camera({0.0f, 0.0f, 0.0f}, WIDTH, HEIGHT);
    camera.SetViewSize({4096.0f, 4096.0f});  // the whole field, 16 tiles a pixel

    const Clock::time_point start = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    map.Draw(module, camera, renderer);
    glFinish();
    const double first_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_EQ(map.GetOverview(), nullptr) << "the first frame waited for the whole bake (" << first_ms << " ms)";

    // Frames go on until the bake is done; then the field is drawn from it.
    int frames = 1;
    while (map.GetOverview() == nullptr && Clock::now() - start < std::chrono::minutes(3)) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        map.Draw(module, camera, renderer);
        ++frames;
    }
    ASSERT_NE(map.GetOverview(), nullptr) << "no overview after 3 minutes";
    const double done_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("first far frame %.0f ms; overview drawn after %.0f ms and %d frames\n", first_ms, done_ms, frames);
    EXPECT_GT(frames, 1);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    map.Draw(module, camera, renderer);
    const u32 background = 0xFFFF00FFu;
    EXPECT_NE(ReadPixel(WIDTH / 2, HEIGHT / 2), background);
    EXPECT_NE(ReadPixel(3, 3), background);
    EXPECT_NE(ReadPixel(WIDTH - 4, HEIGHT - 4), background);
}

// A map replaced while its overview still bakes (the map tool rebuilds on every change of a setting):
// the old bake is stopped before its lists go, and the new map bakes its own.
TEST_F(MapOverviewBakeTest, AMapReplacedWhileItsOverviewBakesDrawsItsOwn) {
    FieldMap map = LargeField();
    Module module;
    SpriteRenderer renderer{"shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl"};
    Camera camera({0.0f, 0.0f, 0.0f}, WIDTH, HEIGHT);
    camera.SetViewSize({4096.0f, 4096.0f});
    map.Draw(module, camera, renderer);
    ASSERT_EQ(map.GetOverview(), nullptr);
    map = FieldMap({0, 0}, 8, 8, std::vector<i32>(64, 1), {}, {}, {},
                   rtest::MakeSheet(2, 1, 2, 1, {Colour(10, 20, 30), Colour(200, 100, 50)}), nullptr, nullptr, nullptr);
    camera.SetViewSize({WIDTH * 2.0f, HEIGHT * 2.0f});
    const Clock::time_point start = Clock::now();
    while (map.GetOverview() == nullptr && Clock::now() - start < std::chrono::minutes(1)) map.Draw(module, camera, renderer);
    ASSERT_NE(map.GetOverview(), nullptr);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    map.Draw(module, camera, renderer);
    EXPECT_EQ(ReadPixel(1, 1), Colour(200, 100, 50));
}

}  // namespace
