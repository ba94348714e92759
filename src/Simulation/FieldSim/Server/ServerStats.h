#pragma once
// The battle world's timings for the battle screen's graphs: each the last value written by its stage
// or system, in milliseconds. All zero before the first tick.
#include "Engine/Types.h"

struct ServerStats {
    u64 tick = 0; // the last tick run
    float step = 0.0f;
    float delay = 0.0f; // how late the last tick started
    float physics = 0.0f;
    float ai = 0.0f;
    float borders = 0.0f;
    float obstacles = 0.0f;
    float projectiles = 0.0f;
    float health = 0.0f;
    float divisions = 0.0f;
    float battle_ai = 0.0f;
    float deaths = 0.0f;
    float audio = 0.0f; // the division sounds system
    float kdtree_agents = 0.0f;
    float kdtree_divs = 0.0f;
    float execute_cmds = 0.0f;
    float hooks = 0.0f;
    float render = 0.0f;
};
