#pragma once
// Checks that several steps of the end-to-end run make, on what the game shows and what its world says.
#include <algorithm>
#include <string>
#include <vector>

#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

class Engine;
class FieldSimClient;
class MainMenu;
class Scenario;

template <class T>
std::vector<T> Sorted(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// True when the music state machine is playing exactly the menu's tracks (in any order).
bool MenuMusicPlaying(Engine& engine, const MainMenu& menu);

// A window was drawn in the last frame.
bool WindowShown(const char* title);

// The outcome as the world has it: a victory when no army is left to fight the player's, or no army
// at all; otherwise a defeat (the player's army is dead).
bool WorldSaysVictory(const FieldSimClient& battle);

// "Battle Results" as the player sees it once the battle is decided: "VICTORY!" or "DEFEAT!" as the
// world's outcome, and, with `track`, the outcome's track playing. (A one-off track is not cut short by
// another: a battle decided while the start horn still sounds plays no outcome track.) Saves a
// screenshot as `shot`.
void CheckResults(Scenario& run, Engine& engine, const FieldSimClient& battle, const std::string& shot, bool track);

// The menu's armies after "1v1": two armies of the same 22 divisions, army 0 the player's.
void CheckOneVersusOneArmies(Scenario& run, const std::vector<ArmyBuilder>& armies);
