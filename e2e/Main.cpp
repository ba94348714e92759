// The end-to-end run: the shipped game played as a person plays it, in a real window, through the X
// server's pointer, buttons, keys and wheel, while the harness reads the game's state to check it.
//
//   menu loads the shipped module -> "Army Builder": thumbnails, the army's list, "Add army", "Delete
//   army", "Start simulation" -> a battle without armies: "VICTORY!", "Continue", the debug menu's
//   "Exit" -> "1v1" -> deployment: F12, wheel, middle-button pan, Space markers, a box, a drawn front
//   and its preview, "Done" -> "Pause", "Tick", Escape, the keys, the wheel -> the deck and the minimap,
//   "Graphs" -> a box and a Ctrl box, a drawn front, a right click on an enemy -> "Fast forward >>>"
//   until "Battle Results" -> "Exit" -> the menu resumes -> "Field Map Generator": wheel, seed "+",
//   "Exit" -> the menu's "Exit": the program ends with "ENGINE INFO: Terminating".
// With --short-battle (the sanitizer builds, where a whole battle takes too long) the 1v1 gets a few
// hundred ticks and is left through the debug menu's "Exit"; the results' "Exit" is then reached
// through a battle without armies.
//
// Usage: quillmarch_e2e <artifact directory> [--short-battle], run from the directory holding shaders/
// and Modules/. Screenshots land in the artifact directory. Exit status 0 when every check passed.
#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <string>

#include "BuildInfo.h"
#include "Engine/Engine.h"
#include "Engine/Log.h"
#include "Player.h"
#include "Scenario.h"
#include "Steps.h"

namespace {
constexpr u64 SHORT_BATTLE_TICKS = 300;
constexpr u64 FULL_BATTLE_TICKS = 60000;
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool short_battle = argc == 3 && std::string(argv[2]) == "--short-battle";
    if (argc != 2 && !short_battle) {
        std::fprintf(stderr, "usage: %s <artifact directory> [--short-battle]\n", argv[0]);
        return 2;
    }
    Scenario run(argv[1]);
    Player player(run);
    RunState state;
    state.short_battle = short_battle;
    // Ticks of fast-forwarded battle the "1v1" gets to reach its results. A whole 1v1 takes some twenty
    // thousand; one still undecided after its budget fails the run, unless the battle was meant to be short.
    state.battle_ticks = short_battle ? SHORT_BATTLE_TICKS : FULL_BATTLE_TICKS;
    Log("ENGINE INFO: Commit: %s\n", QM_COMMIT_ID);

    AddMenuSteps(run, player, state);
    AddBattleSteps(run, player, state);
    AddBattleEndSteps(run, player, state);
    AddMapToolSteps(run, player, state);

    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run(
            [](Engine& e) -> IActivity* {
                // Window places from earlier runs would move the windows the player clicks into.
                ImGui::GetIO().IniFilename = nullptr;
                SDL_SetWindowSize(e.GetWindow(), MENU_WIDTH, MENU_HEIGHT);
                e.UpdateViewport();
                return CreateBaseActivity(e);
            },
            [&](Engine& e, IActivity* top) { run.OnFrame(e, top); });
    }

    const std::string log = run.LogText();
    const std::string last = "ENGINE INFO: Terminating\n";
    run.Check(run.AllStepsDone(), "every step ran (stopped at \"" + run.CurrentStep() + "\")");
    run.Check(log.size() >= last.size() && log.compare(log.size() - last.size(), last.size(), last) == 0,
              "the run ends with \"ENGINE INFO: Terminating\"");
    std::printf("E2E %s: %d failed checks\n", run.Failures() == 0 ? "PASSED" : "FAILED", run.Failures());
    return run.Failures() == 0 ? 0 : 1;
}
