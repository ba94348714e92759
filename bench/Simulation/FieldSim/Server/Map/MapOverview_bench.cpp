// What the battle map's overview costs once per map, in the frame that first draws the field from
// afar (the deployment screen's first frame, at the "1v1" opening view): reading the four sheets back,
// baking one texel per tile of the shipped 1000 × 1000 forest with its objects, and uploading the
// chunks with their coarser levels. BM_MapOverviewImage is the bake alone, on the CPU.
//
// BM_MapFirstFarFrame/4096 is what a player waits for on the builder's largest field (4096 × 4096 with a
// million objects of each kind): the first frame drawn from afar, which starts the bake on its worker
// thread and goes on without the field unless the bake is done within the first wait. The counters:
// field_ms, how long after that frame's start the field was drawn, frames going on meanwhile;
// later_ms, the longest of the later frames (those that upload the overview among them); steady_ms,
// the longest frame after it, the whole field drawn from its chunks.
//
// BM_MapFirstMiddleFrame/<side>/<texels> is the same wait from a middle distance, where the field is
// drawn from ground chunks of texels per tile (2, 4, 8, 16: a tile covering 1.4 times that many pixels,
// each band a player zooms through): on the builder's largest field (4096, three million objects) and on
// the shipped forest (1000, as the module builds it), the map drawn first at that scale. The counters:
// first_ms, that first frame; pan_ms, the longest frame of a pan across two view widths that follows
// (each frame bakes the chunks coming into view).
//
// Needs a display for its hidden window (run under `xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1`); runs
// from the source tree. The window and context are its own and go at the end; the context that was
// current before is made current again.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <glad/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "Engine/Camera.h"
#include "Renderer/SpriteRenderer.h"

#include "Engine/Log.h"
#include "Simulation/FieldSim/Headless/HeadlessBattle.h"
#include "Simulation/FieldSim/Server/Map/MapOverview.h"
#include "Simulation/FieldSim/Server/Map/MapOverviewImage.h"
#include "Simulation/FieldSim/Server/Map/MapProceduralBuilder.h"

namespace {

// A hidden window with its own context, current while it lives.
class OverviewContext {
public:
    OverviewContext() : m_previous_window(SDL_GL_GetCurrentWindow()), m_previous(SDL_GL_GetCurrentContext()) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_error = std::string("no video: ") + SDL_GetError();
            return;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
            m_error = "no display for OpenGL";
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_window = SDL_CreateWindow("overview bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_window == nullptr) {
            m_error = std::string("no window: ") + SDL_GetError();
            return;
        }
        m_context = SDL_GL_CreateContext(m_window);
        if (m_context == nullptr) {
            m_error = std::string("no OpenGL 4.4 context: ") + SDL_GetError();
        } else if (gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress)) == 0) {
            m_error = "no OpenGL entry points";
        }
    }
    ~OverviewContext() {
        if (m_context != nullptr) {
            glFinish();
            SDL_GL_DeleteContext(m_context);
        }
        if (m_window != nullptr) SDL_DestroyWindow(m_window);
        if (m_previous != nullptr) SDL_GL_MakeCurrent(m_previous_window, m_previous);
    }
    OverviewContext(const OverviewContext&) = delete;
    OverviewContext& operator=(const OverviewContext&) = delete;

    const std::string& Error() const { return m_error; }

private:
    SDL_Window* m_previous_window;
    SDL_GLContext m_previous;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::string m_error;
};

// The shipped forest, built from the module loaded with the context current (real GPU sheets).
std::optional<FieldMap> ForestMap(HeadlessBattle& battle, std::string& error) {
    namespace fs = std::filesystem;
    if (!fs::exists(HeadlessBattle::MODULE_DIR)) fs::current_path(QM_SOURCE_DIR);
    LogCapture quiet;
    if (auto failed = battle.LoadModule()) {
        error = "module: " + *failed;
        return std::nullopt;
    }
    return battle.GetModule().GetProceduralMaps().at(HeadlessBattle::MAP_KEY).Build();
}

// The forest for a row, or none when the context or the map cannot be had (the row is skipped with why).
std::optional<FieldMap> ForestOrSkip(benchmark::State& state, const OverviewContext& context, HeadlessBattle& battle) {
    if (!context.Error().empty()) {
        state.SkipWithError(context.Error().c_str());
        return std::nullopt;
    }
    std::string error;
    std::optional<FieldMap> map = ForestMap(battle, error);
    if (!map) state.SkipWithError(error.c_str());
    return map;
}

// Whether the context is up and the module loaded (else the row is skipped with why).
bool ModuleOrSkip(benchmark::State& state, const OverviewContext& context, HeadlessBattle& battle) {
    if (!context.Error().empty()) {
        state.SkipWithError(context.Error().c_str());
        return false;
    }
    if (!std::filesystem::exists(HeadlessBattle::MODULE_DIR)) std::filesystem::current_path(QM_SOURCE_DIR);
    LogCapture quiet;
    if (auto failed = battle.LoadModule()) {
        state.SkipWithError(failed->c_str());
        return false;
    }
    return true;
}

// The forest of a row: the shipped one for a side of 1000, else the builder's largest field of that
// side (a million objects of each kind).
MapProceduralBuilder FieldBuilder(const HeadlessBattle& battle, i32 side) {
    MapProceduralBuilder builder = battle.GetModule().GetProceduralMaps().at(HeadlessBattle::MAP_KEY);
    if (side == 1000) return builder;
    builder.SetSize(side, side);
    builder.SetDecorationTileCnt(1000000);
    builder.SetDecorationObjectCnt(1000000);
    builder.SetObstacleCnt(1000000);
    return builder;
}

FieldMap BuildQuietly(const MapProceduralBuilder& builder) {
    LogCapture quiet;
    return builder.Build();
}

// One frame of the map, finished on the GPU.
double MillisecondsOfDraw(FieldMap& map, const HeadlessBattle& battle, const Camera& camera, SpriteRenderer& renderer) {
    const auto start = std::chrono::steady_clock::now();
    map.Draw(battle.GetModule(), camera, renderer);
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_MapOverviewBuild(benchmark::State& state) {
    OverviewContext context;
    HeadlessBattle battle;
    const std::optional<FieldMap> map = ForestOrSkip(state, context, battle);
    if (!map) return;
    for (auto _ : state) {
        MapOverview overview;
        overview.Build(*map);
        glFinish();
    }
}

void BM_MapOverviewImage(benchmark::State& state) {
    OverviewContext context;
    HeadlessBattle battle;
    const std::optional<FieldMap> map = ForestOrSkip(state, context, battle);
    if (!map) return;
    const MapSheetImages sheets = ReadMapSheets(*map);
    for (auto _ : state) benchmark::DoNotOptimize(BakeOverview(*map, sheets));
}

void BM_MapFirstFarFrame(benchmark::State& state) {
    OverviewContext context;
    HeadlessBattle battle;
    if (!ModuleOrSkip(state, context, battle)) return;
    const i32 side = static_cast<i32>(state.range(0));
    const MapProceduralBuilder builder = FieldBuilder(battle, side);
    SpriteRenderer renderer("shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl");
    Camera camera({0.0f, 0.0f, 0.0f}, 1900.0f, 1000.0f);
    camera.SetViewSize({static_cast<float>(side) * 1.9f, static_cast<float>(side)});
    double field_ms = 0.0;
    double later_ms = 0.0;
    double steady_ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        FieldMap map = BuildQuietly(builder);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        map.Draw(battle.GetModule(), camera, renderer);
        glFinish();
        state.PauseTiming();
        while (map.GetOverview() == nullptr) later_ms = std::max(later_ms, MillisecondsOfDraw(map, battle, camera, renderer));
        field_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        steady_ms = std::max(steady_ms, MillisecondsOfDraw(map, battle, camera, renderer));
        map = FieldMap();
        state.ResumeTiming();
    }
    state.counters["field_ms"] = benchmark::Counter(field_ms / static_cast<double>(state.iterations()));
    state.counters["later_ms"] = benchmark::Counter(later_ms);
    state.counters["steady_ms"] = benchmark::Counter(steady_ms);
}

void BM_MapFirstMiddleFrame(benchmark::State& state) {
    OverviewContext context;
    HeadlessBattle battle;
    if (!ModuleOrSkip(state, context, battle)) return;
    const i32 side = static_cast<i32>(state.range(0));
    const float pixels_per_tile = 1.4f * static_cast<float>(state.range(1));
    const MapProceduralBuilder builder = FieldBuilder(battle, side);
    SpriteRenderer renderer("shaders/v2/SpriteVertex.glsl", "shaders/v2/SpriteFragment.glsl");
    const glm::vec2 window(1900.0f, 1000.0f);
    const glm::vec2 view = window / pixels_per_tile;
    const glm::vec2 centre(static_cast<float>(side) * 0.5f);
    constexpr int PAN_FRAMES = 32;
    double first_ms = 0.0;
    double pan_ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        FieldMap map = BuildQuietly(builder);
        Camera camera({centre.x - view.x, centre.y - view.y * 0.5f, 0.0f}, window.x, window.y);
        camera.SetViewSize(view);
        state.ResumeTiming();
        first_ms += MillisecondsOfDraw(map, battle, camera, renderer);
        state.PauseTiming();
        for (int frame = 1; frame <= PAN_FRAMES; ++frame) {
            camera.SetPosition({centre.x - view.x + 2.0f * view.x * frame / PAN_FRAMES, centre.y - view.y * 0.5f, 0.0f});
            pan_ms = std::max(pan_ms, MillisecondsOfDraw(map, battle, camera, renderer));
        }
        map = FieldMap();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = benchmark::Counter(first_ms / static_cast<double>(state.iterations()));
    state.counters["pan_ms"] = benchmark::Counter(pan_ms);
}

}  // namespace

BENCHMARK(BM_MapFirstMiddleFrame)
    ->ArgsProduct({{4096, 1000}, {2, 4, 8, 16}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_MapFirstFarFrame)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MapOverviewBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MapOverviewImage)->Unit(benchmark::kMillisecond)->Iterations(5);
