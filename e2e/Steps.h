#pragma once
// The steps of the end-to-end run, by part of the game, and what they hand on to each other. Main.cpp
// adds them in the order they are played.
#include <cstdint>
#include <vector>

#include "ECS/Entity.h"
#include "Engine/Types.h"

class MainMenu;
class Player;
class Scenario;

// Window sizes, as a person would set them: big enough for the windows each part shows, small enough
// for software rendering.
inline constexpr int MENU_WIDTH = 1280, MENU_HEIGHT = 720;
// The field with the deployment window and the deck: room to select and draw fronts.
inline constexpr int FIELD_WIDTH = 960, FIELD_HEIGHT = 540;
// The deck leaves room for the minimap only on a wide window, and the middle of the view shows above
// the deck only on a tall enough one.
inline constexpr int VIEWS_WIDTH = 1400, VIEWS_HEIGHT = 560;
// A battle without armies shows only its results: zoomed in, its frames draw far fewer map tiles.
inline constexpr int EMPTY_BATTLE_ZOOM_NOTCHES = 25;
// While nothing is looked at: a battle fast-forwarded, an order waiting for its tick.
inline constexpr int FAST_WIDTH = 192, FAST_HEIGHT = 108;

struct RunState {
    bool short_battle = false;
    u64 battle_ticks = 0;     // ticks of fast-forwarded 1v1 the run waits for its end
    MainMenu* menu = nullptr;
    std::vector<u32> menu_tracks;       // the menu's music, sorted
    std::vector<ecs::entity> mine;      // the player's divisions in the 1v1, sorted
    u64 done_tick = 0;                  // the tick "Done" was clicked at
    bool undecided = false;             // a short 1v1 was left before its end
    size_t army_count = 0;              // the menu's armies when the 1v1 was left
};

// The menu: the shipped module, the "Army Builder", a battle without armies and its results, "1v1".
void AddMenuSteps(Scenario& run, Player& player, RunState& state);
// The 1v1's deployment and the player's controls, up to the battle on fast forward.
void AddBattleSteps(Scenario& run, Player& player, RunState& state);
// The battle to its end, the results, and back in the menu.
void AddBattleEndSteps(Scenario& run, Player& player, RunState& state);
// The map tool, then the menu's "Exit".
void AddMapToolSteps(Scenario& run, Player& player, RunState& state);
