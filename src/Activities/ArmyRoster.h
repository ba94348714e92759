#pragma once
// The menu's army list and its rules, kept apart from the GUI so they can be checked without a window:
// the fixed compositions of the two debug battles, handing the list to a battle (army 0 is the
// player's), deleting the army whose tab was open, and the tab labels.
#include <string>
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

class Module;

enum class DebugBattle {
    STRESS_TEST,  // "Stress test": 25 armies of every division kind twice
    ONE_V_ONE,    // "1v1": two armies of a mixed force
};

// The armies a debug battle is fought with: default armies (team 0, position (0, 0), AI on), all with
// the same division list.
std::vector<ArmyBuilder> DebugBattleArmies(DebugBattle battle);

// Before a battle starts: the first army is the player's, so its AI is switched off. The change stays
// in the list. An empty list is left alone.
void PrepareArmiesForBattle(std::vector<ArmyBuilder>& armies);

// The entities a battle of these armies creates in its registry: one per army and, per division entry
// the module knows, one for the division and one per soldier. Counted in 64 bits before anything is
// built, so that a battle the registry cannot hold is refused instead of started.
u64 BattleEntityCount(const std::vector<ArmyBuilder>& armies, const Module& module);

// Erases the army at `selected` when it is an index of the list, logging "CLIENT DEBUG: Deleting Army %i".
// Any other index (-1: no tab open) does nothing. True when an army was erased.
bool DeleteArmy(std::vector<ArmyBuilder>& armies, i32 selected);

// "Army 0", "Army 1", ...: labels follow the index, so they close up after a deletion.
std::string ArmyTabLabel(u64 index);
