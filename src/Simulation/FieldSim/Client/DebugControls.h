#pragma once
// The debug menu's switches over the battle world's flags word: pause, single tick, fast forward, and
// one checkbox per debug layer. Each function shows the current flags and returns the bits the user
// switched this frame, for the battle screen to set and clear on the world.
#include <array>
#include <span>

#include "Engine/Types.h"
#include "Simulation/FieldSim/Server/SimFlags.h"

struct FlagCheckbox {
    const char* label;
    u64 bit;
};

inline constexpr const char* DRAW_OPTIONS_HEADER = "Draw Options";
inline constexpr std::array<FlagCheckbox, 11> DRAW_OPTION_CHECKBOXES{{
    {"Draw sprites", DRAW_SPRITES},
    {"Draw forces", DRAW_FORCES},
    {"Draw grid", DRAW_GRID},
    {"Draw map", DRAW_MAP},
    {"Draw hitbox", DRAW_HITBOX},
    {"Draw KdTree agents", DRAW_KDTREE_AGENTS},
    {"Draw KdTree divisions", DRAW_KDTREE_DIVISIONS},
    {"Draw KdTree obstacles", DRAW_KDTREE_OBSTACLES},
    {"Draw Army & ArmyAI", DRAW_ARMY},
    {"Draw projectiles", DRAW_PROJECTILES},
    {"Draw division sounds", DRAW_DIVISION_SOUNDS},
}};

struct FlagChanges {
    u64 set = 0;
    u64 cleared = 0;

    bool Empty() const { return set == 0 && cleared == 0; }
    u64 ApplyTo(u64 flags) const { return (flags | set) & ~cleared; }
};

// One checkbox per entry, ticked when its bit is set in `flags`.
FlagChanges DrawFlagCheckboxes(u64 flags, std::span<const FlagCheckbox> boxes);

// "Unpause" and, on the same line, "Tick" while paused, else "Pause"; then the checkbox
// "Fast forward >>>" bound to `fast_forward`.
FlagChanges DrawRunControls(u64 flags, bool& fast_forward);
