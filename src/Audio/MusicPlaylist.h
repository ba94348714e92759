#pragma once
// An ordered list of music track ids with a cursor. A value: every holder keeps its own copy and cursor.
#include <vector>

#include "Engine/Types.h"

class MusicPlaylist {
public:
    bool Empty() const { return m_tracks.empty(); }
    // The track under the cursor. The playlist must not be empty.
    u32 Current() const;
    // Moves the cursor one track on, wrapping to the first, and returns the track there. Not on an empty list.
    u32 Next();
    void Add(u32 id) { m_tracks.push_back(id); }
    // New order, same tracks; the cursor index stays where it was.
    void Shuffle();

    u32 m_current = 0;
    std::vector<u32> m_tracks;
};
