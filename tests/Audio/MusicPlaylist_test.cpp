/*
 * Checks MusicPlaylist: Next steps the cursor and wraps to the first track, copies keep their own
 * cursor, Shuffle reorders the tracks but leaves the cursor index and contents unchanged, and an
 * empty playlist stops on an assertion. The helper `Of` builds a playlist through Add and then
 * sets the public `m_current` directly, so each case can start from any cursor.
 */
#include "Audio/MusicPlaylist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

MusicPlaylist Of(std::vector<u32> tracks, u32 cursor = 0) {
    MusicPlaylist playlist;
    for (u32 id : tracks) playlist.Add(id);
    // Set directly, without calls to Next, so a case can start at the last track and test the
    // wrap.
    playlist.m_current = cursor;
    return playlist;
}

TEST(MusicPlaylistTest, NextWrapsToTheFirstTrack) {
    struct Case {
        std::vector<u32> tracks;
        u32 cursor;
        std::vector<u32> next_results;  // successive Next() values
    };
    const std::vector<Case> cases = {
        {{7, 8, 9}, 0, {8, 9, 7, 8}},
        {{7, 8, 9}, 2, {7, 8}},
        {{5}, 0, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        MusicPlaylist playlist = Of(c.tracks, c.cursor);
        for (u32 expected : c.next_results) {
            EXPECT_EQ(playlist.Next(), expected);
            EXPECT_EQ(playlist.Current(), expected) << "Next leaves the cursor on the track it returned";
        }
    }
    MusicPlaylist wrapped = Of({7, 8, 9}, 2);
    wrapped.Next();
    EXPECT_EQ(wrapped.m_current, 0u);
}

TEST(MusicPlaylistTest, CopiesKeepTheirOwnCursor) {
    MusicPlaylist original = Of({1, 2, 3});
    MusicPlaylist copy = original;
    copy.Next();
    EXPECT_EQ(original.Current(), 1u);
    EXPECT_EQ(copy.Current(), 2u);
}

TEST(MusicPlaylistTest, ShuffleKeepsTheTracksAndTheCursor) {
    std::vector<u32> tracks(32);
    // Ids 0 to 4 repeat, so the permutation check also covers duplicate ids.
    for (u32 i = 0; i < tracks.size(); ++i) tracks[i] = i % 5;  // repeated ids too
    MusicPlaylist playlist = Of(tracks, 3);
    bool order_changed = false;
    for (int round = 0; round < 8; ++round) {
        playlist.Shuffle();
        // The cursor keeps its index after a shuffle, although the track at that index may change.
        EXPECT_EQ(playlist.m_current, 3u);
        EXPECT_TRUE(std::is_permutation(playlist.m_tracks.begin(), playlist.m_tracks.end(), tracks.begin(), tracks.end()));
        // Eight shuffles of 32 items are used, so the test does not hinge on one shuffle happening
        // to differ.
        order_changed = order_changed || playlist.m_tracks != tracks;
    }
    EXPECT_TRUE(order_changed);
    MusicPlaylist empty;
    empty.Shuffle();
    EXPECT_TRUE(empty.Empty());
}

TEST(MusicPlaylistDeathTest, AnEmptyPlaylistHasNoTrack) {
    // The threadsafe style runs the death test in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MusicPlaylist empty;
    // The pattern matches the assertion's text, with its parentheses escaped for the regex.
    EXPECT_DEATH(empty.Current(), R"(!m_tracks.empty\(\) && "empty track")");
    EXPECT_DEATH(empty.Next(), R"(!m_tracks.empty\(\) && "empty track")");
}

}  // namespace
