#pragma once
// One activity's sounds: its music playlist, the tracks played on events and its ambience loops.
#include <string>
#include <unordered_map>

#include "Audio/MusicPlaylist.h"
#include "Engine/Types.h"

struct ActivitySounds {
    MusicPlaylist music_playlist;                           // music sound ids in play order, cursor 0
    std::unordered_map<std::string, u32> event_tracks;      // event name -> sound id
    std::unordered_map<std::string, u32> ambience_sounds;   // ambience name -> sound id
};
