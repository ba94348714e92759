#pragma once
// The army lists of the headless battles, from the menu's "Stress test" (25 armies, each with every
// division of the module's roster twice, about 50,000 soldiers): the same mix with fewer armies or
// other counts for smaller battles, and a battle of the module's melee divisions only (no ranged
// weapon anywhere, so no random draws: the tick is reproducible whatever the number of threads).
//
// As in the menu, army 0 is the player's and has no AI; the battle world assigns teams and positions.
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

class Module;

// `armies` armies of the "Stress test" mix with `copies` of each division (25 and 2 give the menu's
// "Stress test" itself).
std::vector<ArmyBuilder> StressTestArmies(u32 armies = 25, i32 copies = 2);

// The number of stress-mix armies for a battle of about `soldiers` soldiers: about 2,000 a army (the
// "Stress test" puts 53,500 in 25), at least 2.
u32 StressArmiesFor(u32 soldiers);

// `armies` armies, each with `copies` of every infantry division of the module whose soldiers carry a
// melee weapon and no ranged one, in key order. Empty when the module has none.
std::vector<ArmyBuilder> MeleeArmies(const Module& module, u32 armies, i32 copies);
