/*
 * Looks up the forest key in the module's procedural maps and returns a pointer to the stored
 * template, or null after logging.
 */
#include "Activities/BattleMapTemplate.h"

#include "Engine/Log.h"
#include "Module/Module.h"

const MapProceduralBuilder* FindBattleMapTemplate(const Module& module) {
    const auto& maps = module.GetProceduralMaps();
    const auto it = maps.find(BATTLE_MAP_KEY);
    if (it == maps.end()) {
        Log("CLIENT ERROR: Could not find procedural map %s\n", BATTLE_MAP_KEY);
        return nullptr;
    }
    return &it->second;
}
