#pragma once
// The battle world's flags word: simulation controls (pause, single tick, fast forward, deployment)
// and the debug layers of the render pass.
#include "Engine/Types.h"

enum SimFlags : u64 {
    SIM_PAUSED = 0x1,               // Step does nothing unless SIM_STEP_ONCE is set too
    SIM_STEP_ONCE = 0x2,            // one tick while paused; every tick that runs clears it
    DRAW_SPRITES = 0x4,
    DRAW_HITBOX = 0x8,
    DRAW_FORCES = 0x10,
    DRAW_GRID = 0x20,
    DRAW_KDTREE_AGENTS = 0x40,
    DRAW_KDTREE_DIVISIONS = 0x80,
    DRAW_KDTREE_OBSTACLES = 0x100,  // no layer draws it
    SIM_FAST_FORWARD = 0x200,       // a tick on every Step, without waiting
    DRAW_ARMY = 0x400,
    DRAW_PROJECTILES = 0x800,
    DRAW_MAP = 0x1000,
    DRAW_DIVISION_SOUNDS = 0x2000,
    SIM_DEPLOYMENT = 0x4000,        // deployment stage: the reduced system set, zones drawn
};

inline constexpr u64 SIM_FLAGS_INITIAL = DRAW_SPRITES | DRAW_PROJECTILES | DRAW_MAP;
