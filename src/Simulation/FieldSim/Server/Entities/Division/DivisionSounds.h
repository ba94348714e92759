#pragma once
// A division's own copies of the module's march and combat loops (a registry component). The division
// sound system keeps them on the division's centre and sets their volumes until the division dies,
// then stops them and removes this component.
#include "Engine/Types.h"

struct DivisionSounds {
    u32 m_march_sound = 0;
    u32 m_combat_sound = 0;
};
