#pragma once
// One change to a positional sound, produced by the battle simulation during a tick and applied by
// Audio::ProcessSoundCommands between ticks (the simulation never calls the sound service itself).
#include "Engine/Types.h"

struct SoundCommand {
    enum : u32 {
        PLAY = 0,          // loop the sound with linear attenuation between 10 and 20 world units
        STOP = 1,          // stop at once
        SET_POSITION = 2,  // value = world x, y, z (z = 0)
        SET_VOLUME = 3,    // value[0] = volume
    };

    u32 kind = PLAY;
    u32 sound_id = 0;
    float value[3] = {0.0f, 0.0f, 0.0f};
};
