/*
 * Reads and advances a cursor over the track list, and reorders the tracks with a randomly seeded
 * Mersenne Twister.
 */
#include "Audio/MusicPlaylist.h"

#include <algorithm>
#include <random>

#include "Engine/Assert.h"

u32 MusicPlaylist::Current() const {
    QM_ASSERT(!m_tracks.empty() && "empty track");
    return m_tracks[m_current];
}

u32 MusicPlaylist::Next() {
    QM_ASSERT(!m_tracks.empty() && "empty track");
    // With three tracks the cursor goes 0, 1, 2, 0.
    m_current = (m_current + 1) % static_cast<u32>(m_tracks.size());
    return m_tracks[m_current];
}

void MusicPlaylist::Shuffle() {
    std::random_device device("default");
    std::mt19937 generator(device());
    std::shuffle(m_tracks.begin(), m_tracks.end(), generator);
}
