#pragma once
// The debug menu's switches over the battle world's flags word: pause, single tick, fast forward, and
// one checkbox per debug layer. Each function shows the current flags and returns the bits the user
// switched this frame, for the battle screen to set and clear on the world.
#include <array>
#include <span>

#include "Engine/Types.h"

// The world's flag bits these controls switch (the battle world's flags word uses the same values).
inline constexpr u64 FLAG_SIM_PAUSED = 0x1;
inline constexpr u64 FLAG_SIM_STEP_ONCE = 0x2;
inline constexpr u64 FLAG_SIM_FAST_FORWARD = 0x200;

struct FlagCheckbox {
    const char* label;
    u64 bit;
};

inline constexpr const char* DRAW_OPTIONS_HEADER = "Draw Options";
inline constexpr std::array<FlagCheckbox, 11> DRAW_OPTION_CHECKBOXES{{
    {"Draw sprites", 0x4},
    {"Draw forces", 0x10},
    {"Draw grid", 0x20},
    {"Draw map", 0x1000},
    {"Draw hitbox", 0x8},
    {"Draw KdTree agents", 0x40},
    {"Draw KdTree divisions", 0x80},
    {"Draw KdTree obstacles", 0x100},
    {"Draw Army & ArmyAI", 0x400},
    {"Draw projectiles", 0x800},
    {"Draw division sounds", 0x2000},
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
