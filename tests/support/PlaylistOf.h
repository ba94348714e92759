#pragma once
// A music playlist written as a list of sound ids, for the tests that hand playlists to the sound service.
#include <vector>

#include "Audio/MusicPlaylist.h"
#include "Engine/Types.h"

inline MusicPlaylist PlaylistOf(const std::vector<u32>& tracks)
{
    MusicPlaylist playlist;
    for (u32 id : tracks) playlist.Add(id);
    return playlist;
}
