#pragma once
// The army lists of the debug battles: the "Stress test" (25 armies, each with every division of the
// module's roster twice, about 50,000 soldiers), the same composition with fewer armies for smaller
// battles, and a battle of the module's melee divisions only (no ranged weapon anywhere, so no random
// draws: the tick is reproducible whatever the number of threads).
//
// As in the menu, army 0 is the player's and has no AI; the battle world assigns teams and positions.
#include <string>
#include <vector>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/Entities/Army/ArmyBuilder.h"

class Module;

// The 17 division keys of the "Stress test", each army listing every one of them twice.
const std::vector<std::string>& StressTestDivisions();

// `armies` armies of the "Stress test" composition (25 gives the "Stress test" itself); `copies` of
// each division instead of 2 give lighter armies of the same mix.
std::vector<ArmyBuilder> StressTestArmies(u32 armies = 25, i32 copies = 2);

// The number of stress-composition armies for a battle of about `soldiers` soldiers: about 2,000 a
// army (the "Stress test" puts 53,500 in 25), at least 2.
u32 StressArmiesFor(u32 soldiers);

// `armies` armies, each with `copies` of every division of the module whose soldiers carry a melee
// weapon and no ranged one, in key order. Empty when the module has none.
std::vector<ArmyBuilder> MeleeArmies(const Module& module, u32 armies, i32 copies);
