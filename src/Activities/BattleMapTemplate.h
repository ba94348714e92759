#pragma once
// The map template that battles and the map tool are built from.
class MapProceduralBuilder;
class Module;

inline constexpr const char* BATTLE_MAP_KEY = "Maps/Procedural/Forest.json";

// The module's procedural map under BATTLE_MAP_KEY, or null after logging
// "CLIENT ERROR: Could not find procedural map Maps/Procedural/Forest.json". A battle or the tool
// cannot start without one (a default template has no sheets and a 1 × 1 field), so callers stay
// where they are.
const MapProceduralBuilder* FindBattleMapTemplate(const Module& module);
