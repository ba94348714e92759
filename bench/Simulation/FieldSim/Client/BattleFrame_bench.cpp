// Whole frames of the battle screen in the game's own window and frame loop (world, map, agent sprites,
// views and GUI), each view measured with the map drawn and without it:
//
//   BM_BattleFrame/opening/{map,nomap}  the "1v1" battle as it opens: the whole field in view
//   BM_BattleFrame/stress/{map,nomap}   the "Stress test" as it opens
//   BM_BattleFrame/close/{map,nomap}    the "1v1" zoomed in on the player's army until its soldiers are
//                                       clearly seen (under 40 world units across the window's height)
//   BM_BattleFrame/px<N>/{map,nomap}    the "1v1" as it opens, the view centred on the field at N pixels
//                                       per tile (N = 1, 2, 3, 4, 6, 8, 16): every form the map takes
//                                       between the whole field and the tiles one by one
//
// An iteration is one frame, from the end of one frame to the end of the next, buffer swap included, so
// the software rasteriser's work is counted. The world is paused once the battle stands, so that every
// frame draws the same scene and the rows compare drawing alone. Map against no map is the figure that
// counts; absolute times on a shared machine are noise.
//
// Needs a display (run under `xvfb-run -a -s "-screen 0 1920x1080x24" env LIBGL_ALWAYS_SOFTWARE=1
// SDL_AUDIODRIVER=dummy`); without one the rows report an error. Runs from the source tree.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Activities/ArmyRoster.h"
#include "Activities/BattleMapTemplate.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Module/Module.h"
#include "Simulation/FieldSim/Client/FieldSimClient.h"
#include "Simulation/FieldSim/Server/SimFlags.h"

namespace {

// Frames run before timing starts: the first ones build the map's instance data and open the windows.
constexpr int SETTLE_FRAMES = 5;
constexpr float CLOSE_VIEW_HEIGHT = 40.0f;

enum class View { OPENING, STRESS, CLOSE, SCALE };

struct Shot {
    View view;
    float pixels_per_tile = 0.0f;  // for View::SCALE
};

bool HaveDisplay(std::string& why) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = std::string("no video: ") + SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool real = driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    SDL_Quit();
    if (!real) why = "no display for the game's window";
    return real;
}

void BM_BattleFrame(benchmark::State& state, Shot shot, bool draw_map) {
    const View view = shot.view;
    std::string why;
    if (!HaveDisplay(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    namespace fs = std::filesystem;
    if (!fs::exists("Modules/Vanilla")) fs::current_path(QM_SOURCE_DIR);

    Module module;
    Engine engine("Quillmarch", 1900, 1000);
    int frame = 0;
    bool timing = false;
    std::string error;
    engine.Run(
        [&](Engine& e) -> IActivity* {
            LogCapture quiet;
            if (const auto failed = module.Load("Modules/Vanilla", e.GetAudio())) {
                error = "module: " + *failed;
                return nullptr;
            }
            const MapProceduralBuilder* map = FindBattleMapTemplate(module);
            if (map == nullptr) {
                error = "no battle map";
                return nullptr;
            }
            std::vector<ArmyBuilder> armies =
                DebugBattleArmies(view == View::STRESS ? DebugBattle::STRESS_TEST : DebugBattle::ONE_V_ONE);
            PrepareArmiesForBattle(armies);
            return new FieldSimClient(e, module, armies, *map);
        },
        [&](Engine&, IActivity* top) {
            auto* battle = dynamic_cast<FieldSimClient*>(top);
            if (battle == nullptr) return;
            if (frame++ == 0) {
                // What a player does with the debug menu's "Pause" and "Draw map" and with the wheel; the
                // screen offers them only as widgets, so the bench sets the same state directly.
                auto& server = const_cast<FieldSimServer&>(battle->GetServer());
                server.SetFlags(SIM_PAUSED);
                if (!draw_map) server.ClearFlags(DRAW_MAP);
                if (view == View::CLOSE) {
                    auto& camera = const_cast<Camera&>(battle->GetCamera());
                    const glm::vec2 centre = camera.GetCenter();
                    while (camera.GetViewSize().y > CLOSE_VIEW_HEIGHT) camera.Zoom(-1.0f);
                    camera.CenterOn(centre);
                }
                if (view == View::SCALE) {
                    auto& camera = const_cast<Camera&>(battle->GetCamera());
                    const MapSize size = server.GetMap().GetSize();
                    camera.SetViewSize(camera.GetViewport() / shot.pixels_per_tile);
                    camera.CenterOn(glm::vec2(static_cast<float>(size.width), static_cast<float>(size.height)) * 0.5f);
                }
            }
            if (frame <= SETTLE_FRAMES) return;
            timing = true;
            if (!state.KeepRunning()) battle->ExitBattle();
        });
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
    } else if (!timing) {
        state.SkipWithError("the battle screen did not open");
    }
}

void RegisterBattleFrames() {
    struct Row {
        std::string name;
        Shot shot;
    };
    std::vector<Row> rows{{"opening", {View::OPENING}}, {"stress", {View::STRESS}}, {"close", {View::CLOSE}}};
    for (const int n : {1, 2, 3, 4, 6, 8, 16})
        rows.push_back({"px" + std::to_string(n), {View::SCALE, static_cast<float>(n)}});
    for (const Row& row : rows) {
        for (const bool map : {true, false}) {
            const std::string name = "BM_BattleFrame/" + row.name + (map ? "/map" : "/nomap");
            benchmark::RegisterBenchmark(name.c_str(), BM_BattleFrame, row.shot, map)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(20)
                ->UseRealTime();
        }
    }
}

[[maybe_unused]] const int registered = (RegisterBattleFrames(), 0);

}  // namespace
