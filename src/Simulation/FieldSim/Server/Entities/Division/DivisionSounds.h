#pragma once
// A division's own copies of its march and combat sounds (a registry component), started when the
// battle is set up and kept at the division's centre by the division sounds system.
#include "Engine/Types.h"

struct DivisionSounds {
    u32 m_march_sound = 0;
    u32 m_combat_sound = 0;
};
