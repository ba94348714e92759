// The agents' sprite pass at the "Stress test"'s 53,500 soldiers, every one of them in view: the CPU
// time of writing each agent's sprite into the mapped instance buffers of the batch list (the
// mapping, the records with their texture slots, the unmapping), beside a plain copy of the same bytes
// through the same fill. The draw call is not timed: drawing is the GPU's work (Mesa's software one
// under xvfb-run, which would time the rasteriser, not the game).
//
// Needs a display (run under `xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1`); without one the benchmarks
// report an error and are skipped. The hidden window and its context live until the binary ends, and
// the battle's module is loaded after the context exists, so that its textures are real GPU textures.
// Run from the source tree (the module is read from "Modules/Vanilla").
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <glad/gl.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Renderer/FillInstances.h"
#include "Renderer/InstanceBuffers.h"
#include "Simulation/FieldSim/Headless/DebugBattles.h"
#include "Simulation/FieldSim/Headless/HeadlessBattle.h"
#include "Simulation/FieldSim/Server/Systems/AgentSprites.h"

namespace {

constexpr u64 WARMUP_TICKS = 30;

struct SpriteScene {
    std::string error;
    std::unique_ptr<HeadlessBattle> battle;
    Camera camera{{0.0f, 0.0f, 0.0f}, 1920.0f, 1080.0f};
    u64 agents = 0;
};

std::string OpenHiddenContext()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("no video: ") + SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return "no display for OpenGL";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 256, 256, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return std::string("no window: ") + SDL_GetError();
    if (!SDL_GL_CreateContext(window)) return std::string("no OpenGL 4.4 context: ") + SDL_GetError();
    if (gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress)) == 0) return "no OpenGL entry points";
    return {};
}

// Built once: the context, then the battle, fast-forwarded until the armies march (every living
// agent's sprite then follows its task's animation), and a camera that sees the whole field.
SpriteScene& Scene()
{
    static SpriteScene scene = [] {
        SpriteScene s;
        s.error = OpenHiddenContext();
        if (!s.error.empty()) return s;
        namespace fs = std::filesystem;
        if (!fs::exists(HeadlessBattle::MODULE_DIR)) fs::current_path(QM_SOURCE_DIR);
        s.battle = std::make_unique<HeadlessBattle>();
        LogCapture quiet;
        if (auto failed = s.battle->LoadModule()) {
            s.error = "module: " + *failed;
        } else if (auto not_started = s.battle->Start(StressTestArmies())) {
            s.error = *not_started;
        } else {
            s.battle->Run(WARMUP_TICKS);
            const MapSize size = s.battle->Server().GetMap().GetSize();
            s.camera.SetViewSize({static_cast<float>(size.width), static_cast<float>(size.height)});
            s.agents = s.battle->CountAgents();
        }
        return s;
    }();
    return scene;
}

void BM_AgentSpritePass(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    FieldSimServer& server = scene.battle->Server();
    const SpriteSheetDB& sheets = scene.battle->GetModule().GetSpriteSheets();
    auto batches = SpriteBatchList::Create();
    u64 written = 0;
    for (auto _ : state) {
        written = systems::AgentSprites(server.GetRegistry(), sheets, scene.camera, server.GetTick()).Fill(*batches);
    }
    state.counters["sprites"] = benchmark::Counter(static_cast<double>(written));
    state.counters["batches"] = benchmark::Counter(static_cast<double>(batches->GetUsed()));
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * written * sizeof(SpriteInstance)));
}

// The same number of records, prepared beforehand, copied through the same fill.
void BM_SpriteCopy(benchmark::State& state)
{
    SpriteScene& scene = Scene();
    if (!scene.error.empty()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    const SpriteInstance record{{1, 2, 3}, {0, 0}, {1, 1}, 0, 0xFFFFFFFF, 7, 1};
    const std::vector<SpriteInstance> records(scene.agents, record);
    SpriteInstanceBatch batch;
    for (auto _ : state) {
        FillInstances(batch, records.size(), [&](std::span<SpriteInstance> out) {
            std::memcpy(out.data(), records.data(), records.size() * sizeof(SpriteInstance));
            return records.size();
        });
    }
    state.counters["sprites"] = benchmark::Counter(static_cast<double>(records.size()));
    state.SetBytesProcessed(static_cast<i64>(state.iterations() * records.size() * sizeof(SpriteInstance)));
}

} // namespace

BENCHMARK(BM_AgentSpritePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteCopy)->Unit(benchmark::kMillisecond);
