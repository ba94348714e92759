/*
 * Drives AudioFSM through the ISoundControl it is given, using a recorder that logs each sound
 * call as a text line. The recorder also keeps the playing and at-end sets that the machine's
 * polls read. Each starting state is reached only by dispatching a history of events, and the log
 * is then cleared, so only the reaction under test is compared. A transition table checks the next
 * state, the exact action lines and which context fields change. A poll table checks the event
 * Poll reports from sound and clock state, and scenario tests chain Dispatch and Update over
 * several frames.
 */
#include "Audio/AudioFSM.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/PlaylistOf.h"

namespace {

using Actions = std::vector<std::string>;

std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Records every action on a sound as one line; tracks which sounds are started so the polls can be driven.
class RecordingSounds : public ISoundControl {
public:
    // Every call in order; the tests compare the whole vector, so the order and count of calls
    // both matter.
    Actions actions;
    // Start adds an id and Stop removes it; tests erase ids here to make IsPlaying report a sound
    // as finished.
    std::set<u32> playing;
    // Set only by the tests; AtEnd reads this set alone, independent of the playing set.
    std::set<u32> at_end;
    // Returned by GetTimeMs; tests set it before dispatching, so any time the machine stamps into
    // its context is known.
    u64 now_ms = 0;

    void SetVolume(u32 id, float volume) override { Record("volume " + std::to_string(id) + " " + Num(volume)); }
    void CancelScheduledStop(u32 id) override { Record("cancel-stop " + std::to_string(id)); }
    void Fade(u32 id, float from, float to, u64 ms) override {
        Record("fade " + std::to_string(id) + " " + Num(from) + "->" + Num(to) + " " + std::to_string(ms));
    }
    void SeekToStart(u32 id) override { Record("seek " + std::to_string(id)); }
    void Start(u32 id) override {
        Record("start " + std::to_string(id));
        playing.insert(id);
    }
    void Stop(u32 id) override {
        Record("stop " + std::to_string(id));
        playing.erase(id);
    }
    // Only records the call; the id stays in playing, so a sound fading out still counts as
    // playing.
    void StopWithFade(u32 id, u64 ms) override { Record("fade-out " + std::to_string(id) + " " + std::to_string(ms)); }
    bool AtEnd(u32 id) override { return at_end.count(id) != 0; }
    bool IsPlaying(u32 id) override { return playing.count(id) != 0; }
    u64 GetTimeMs() override { return now_ms; }

private:
    void Record(std::string line) { actions.push_back(std::move(line)); }
};

// The machine's compound actions, spelled out as the recorder sees them.
Actions Track(u32 id, float volume = 0.5f) {
    // A track start as the tests expect it: volume, cancel of a scheduled stop, a 500 ms fade from
    // 0 to 1, seek, then start. The default 0.5 is the music volume expected when none was set.
    const std::string s = std::to_string(id);
    return {"volume " + s + " " + Num(volume), "cancel-stop " + s, "fade " + s + " 0->1 500", "seek " + s, "start " + s};
}
Actions Amb(u32 id) {
    // An ambience start as the tests expect it: unlike Track it sets no volume and does not seek.
    const std::string s = std::to_string(id);
    return {"cancel-stop " + s, "fade " + s + " 0->1 500", "start " + s};
}
// A 500 ms faded stop, expected when one sound gives way to another.
Actions Out(u32 id) { return {"fade-out " + std::to_string(id) + " 500"}; }
// An immediate stop, expected when a sound has already ended.
Actions Halt(u32 id) { return {"stop " + std::to_string(id)}; }
Actions Vol(u32 id, float v) { return {"volume " + std::to_string(id) + " " + Num(v)}; }
// Concatenates action lists so a row can spell a compound reaction such as Out(10) + Track(30).
Actions operator+(Actions a, const Actions& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Expected for events that must not touch any sound.
const Actions NONE;

// Rows expect the first start from this list to be 10, and 11 after one advance.
const MusicPlaylist TRACKS = PlaylistOf({10, 11, 12});
const MusicPlaylist OTHER_TRACKS = PlaylistOf({40, 41});
// An empty playlist; dispatching it while the playlist plays is expected to fade the music and
// stop.
const MusicPlaylist NO_TRACKS;

// Builders for the four event shapes: bare tag, tag with a sound id, tag with a value, and a new
// playlist.
AudioEvent Ev(EventTag tag) { return AudioEvent::Of(tag); }
AudioEvent Ev(EventTag tag, u32 id) { return AudioEvent::WithSound(tag, id); }
AudioEvent Vl(EventTag tag, float v) { return AudioEvent::WithValue(tag, v); }
AudioEvent Pl(const MusicPlaylist& p) { return AudioEvent::WithPlaylist(p); }

// Named starting points, reached through events only. Ambience 20 (volume 0.8, base 0.5 where set),
// one-off track 30, playlist TRACKS.
struct Origin {
    const char* name;
    // Dispatched in order to a fresh machine to reach the named state.
    std::vector<AudioEvent> history;
};
const Origin STOPPED{"stopped", {}};
const Origin STOPPED_WITH_LIST{"stopped with list", {Pl(TRACKS)}};
const Origin STOPPED_QUIET{"stopped, quiet ambience", {Vl(EventTag::SET_AMBIENCE, 0.8f), Vl(EventTag::SET_AMBIENCE_BASE_VOLUME, 0.5f)}};
// Start then stop leaves a fade-out whose stop is scheduled; the row restarting from here expects
// the cancel-stop inside Track.
const Origin STOPPED_AFTER_FADE{"stopped by a fade", {Pl(TRACKS), Ev(EventTag::START_PLAYLIST), Ev(EventTag::STOP_PLAYLIST)}};
const Origin PLAYLIST{"playlist", {Pl(TRACKS), Ev(EventTag::START_PLAYLIST)}};
// PLAY_NEXT_TRACK from ambience advances the cursor to 11 and plays it, so rows from this origin
// name track 11.
const Origin PLAYLIST_WITH_AMB{"playlist with ambience",  // current track 11
                              {Vl(EventTag::SET_AMBIENCE, 0.8f), Vl(EventTag::SET_AMBIENCE_BASE_VOLUME, 0.5f), Pl(TRACKS),
                               Ev(EventTag::START_AMBIENCE, 20), Ev(EventTag::PLAY_NEXT_TRACK)}};
const Origin AMBIENCE{"ambience",
                     {Vl(EventTag::SET_AMBIENCE, 0.8f), Vl(EventTag::SET_AMBIENCE_BASE_VOLUME, 0.5f), Pl(TRACKS),
                      Ev(EventTag::START_AMBIENCE, 20)}};
// No playlist is set, so events that would start music are expected to leave the ambience alone.
const Origin AMBIENCE_NO_LIST{"ambience without playlist", {Ev(EventTag::START_AMBIENCE, 20)}};
const Origin TRACK{"one-off track", {Pl(TRACKS), Ev(EventTag::START_PLAYLIST), Ev(EventTag::PLAY_TRACK, 30)}};
const Origin TRACK_WITH_AMB{"one-off track with ambience",
                           {Vl(EventTag::SET_AMBIENCE, 0.8f), Vl(EventTag::SET_AMBIENCE_BASE_VOLUME, 0.5f), Pl(TRACKS),
                            Ev(EventTag::START_AMBIENCE, 20), Ev(EventTag::PLAY_TRACK, 30)}};
// The ambience is removed after the track starts, so ambience_id ends as -1 and no playlist stands
// behind the track.
const Origin TRACK_NO_LIST{"one-off track without playlist",
                          {Ev(EventTag::START_AMBIENCE, 20), Ev(EventTag::PLAY_TRACK, 30), Ev(EventTag::REMOVE_AMBIENCE)}};

// History runs at 1000 ms and the event under test at 5000 ms, so a music_end_ms of 5000 proves
// the tested event stamped it.
constexpr u64 HISTORY_MS = 1000;
constexpr u64 EVENT_MS = 5000;

class AudioFSMTest : public ::testing::Test {
protected:
    RecordingSounds sounds;
    // sounds is declared first, so it is constructed before fsm and destroyed after it, outliving
    // the pointer fsm holds.
    AudioFSM fsm{&sounds};

    // Replays an origin's history at one clock time, then clears the log so later expectations see
    // only what follows.
    void Reach(const Origin& origin, u64 at_ms = HISTORY_MS) {
        sounds.now_ms = at_ms;
        for (const AudioEvent& event : origin.history) fsm.Dispatch(event);
        sounds.actions.clear();
    }
};

// What an event changes in the context; every other field must stay as it was.
struct CtxChange {
    // An empty field means unchanged, and ExpectContext falls back to the earlier value; rows for
    // REMOVE_AMBIENCE expect -1 here.
    std::optional<i32> ambience_id = std::nullopt;
    std::optional<u64> music_end_ms = std::nullopt;
    std::optional<MusicPlaylist> playlist = std::nullopt;
    std::optional<float> music_volume = std::nullopt;
    std::optional<float> ambience_volume = std::nullopt;
    std::optional<float> ambience_base_volume = std::nullopt;
};

// Checks every context field against the changed or earlier value; playlists are compared by their
// tracks and cursor.
void ExpectContext(const AudioFSMContext& before, const CtxChange& change, const AudioFSMContext& after) {
    const MusicPlaylist& playlist = change.playlist ? *change.playlist : before.playlist;
    EXPECT_EQ(after.ambience_id, change.ambience_id.value_or(before.ambience_id));
    EXPECT_EQ(after.music_end_ms, change.music_end_ms.value_or(before.music_end_ms));
    EXPECT_EQ(after.playlist.m_tracks, playlist.m_tracks);
    EXPECT_EQ(after.playlist.m_current, playlist.m_current);
    EXPECT_EQ(after.music_volume, change.music_volume.value_or(before.music_volume));
    EXPECT_EQ(after.ambience_volume, change.ambience_volume.value_or(before.ambience_volume));
    EXPECT_EQ(after.ambience_base_volume, change.ambience_base_volume.value_or(before.ambience_base_volume));
}

// Copies a playlist with its cursor moved, e.g. At(TRACKS, 1) is TRACKS pointing at its second
// track, 11.
MusicPlaylist At(MusicPlaylist playlist, u32 cursor) {
    playlist.m_current = cursor;
    return playlist;
}

TEST_F(AudioFSMTest, TransitionTable) {
    using S = StateTag;
    using E = EventTag;
    struct Row {
        Origin from;
        AudioEvent event;
        StateTag next;
        // GetTrack is compared only for rows whose next state is PLAYING_TRACK.
        u32 track;  // checked in PLAYING_TRACK only
        Actions actions;
        CtxChange ctx;
    };
    // Rows expecting music_end_ms = T show the event stamped the end of the music. That holds for
    // STOP_PLAYLIST even when already stopped, and for both kinds of track end.
    const u64 T = EVENT_MS;
    // Ambience volume is expected as ambience volume times base volume: 0.8 x 0.5 = 0.4, 0.6 x 0.5
    // = 0.3, 0.8 x 0.25 = 0.2. Rows with NONE and an empty change assert the event is ignored in
    // that state. For example, START_AMBIENCE 21 during ambience 20 only records the new id.
    const std::vector<Row> table = {
        // STOPPED
        {STOPPED, Ev(E::START_PLAYLIST), S::STOPPED, 0, NONE, {}},
        {STOPPED_WITH_LIST, Ev(E::START_PLAYLIST), S::PLAYING_PLAYLIST, 0, Track(10), {}},
        {STOPPED_QUIET, Ev(E::START_AMBIENCE, 20), S::PLAYING_AMBIENCE, 0,  // volume x base volume
         {"volume 20 0.4", "cancel-stop 20", "fade 20 0->1 500", "seek 20", "start 20"}, {.ambience_id = 20}},
        {STOPPED_AFTER_FADE, Ev(E::START_PLAYLIST), S::PLAYING_PLAYLIST, 0, Track(10), {}},  // cancels the fade's stop
        {STOPPED_WITH_LIST, Ev(E::PLAY_TRACK, 30), S::STOPPED, 0, NONE, {}},
        {STOPPED, Pl(NO_TRACKS), S::STOPPED, 0, NONE, {.playlist = NO_TRACKS}},
        {STOPPED, Vl(E::SET_AMBIENCE, 0.3f), S::STOPPED, 0, NONE, {.ambience_volume = 0.3f}},
        {STOPPED, Ev(E::STOP_PLAYLIST), S::STOPPED, 0, NONE, {.music_end_ms = T}},
        {STOPPED, Ev(E::STOP_TRACK), S::STOPPED, 0, NONE, {}},
        // PLAYING_PLAYLIST (current 10; 11 with ambience)
        {PLAYLIST, Ev(E::PLAY_TRACK, 30), S::PLAYING_TRACK, 30, Out(10) + Track(30), {}},
        {PLAYLIST, Ev(E::START_PLAYLIST), S::PLAYING_PLAYLIST, 0, Track(10), {}},
        {PLAYLIST, Ev(E::START_AMBIENCE, 20), S::PLAYING_AMBIENCE, 0, Out(10) + Amb(20), {.ambience_id = 20}},
        {PLAYLIST, Ev(E::STOP_PLAYLIST), S::STOPPED, 0, Out(10), {.music_end_ms = T}},
        {PLAYLIST, Ev(E::PLAYLIST_TRACK_DONE), S::PLAYING_PLAYLIST, 0, Halt(10) + Track(11),
         {.music_end_ms = T, .playlist = At(TRACKS, 1)}},
        {PLAYLIST_WITH_AMB, Ev(E::PLAYLIST_TRACK_DONE), S::PLAYING_AMBIENCE, 0, Halt(11) + Amb(20), {.music_end_ms = T}},
        {PLAYLIST, Pl(NO_TRACKS), S::STOPPED, 0, Out(10), {.playlist = NO_TRACKS}},
        {PLAYLIST, Pl(OTHER_TRACKS), S::PLAYING_PLAYLIST, 0, Out(10), {.playlist = OTHER_TRACKS}},
        {PLAYLIST, Vl(E::SET_MUSIC_VOLUME, 0.7f), S::PLAYING_PLAYLIST, 0, Vol(10, 0.7f), {.music_volume = 0.7f}},
        {PLAYLIST_WITH_AMB, Vl(E::SET_AMBIENCE, 0.6f), S::PLAYING_PLAYLIST, 0, Vol(20, 0.3f), {.ambience_volume = 0.6f}},
        {PLAYLIST_WITH_AMB, Vl(E::SET_AMBIENCE_BASE_VOLUME, 0.25f), S::PLAYING_PLAYLIST, 0, Vol(20, 0.2f),
         {.ambience_base_volume = 0.25f}},
        {PLAYLIST, Vl(E::SET_AMBIENCE, 0.6f), S::PLAYING_PLAYLIST, 0, NONE, {.ambience_volume = 0.6f}},
        {PLAYLIST_WITH_AMB, Ev(E::STOP_AMBIENCE), S::PLAYING_PLAYLIST, 0, NONE, {}},
        {PLAYLIST_WITH_AMB, Ev(E::REMOVE_AMBIENCE), S::PLAYING_PLAYLIST, 0, NONE, {.ambience_id = -1}},
        {PLAYLIST, Ev(E::STOP_TRACK), S::PLAYING_PLAYLIST, 0, NONE, {}},
        // PLAYING_AMBIENCE (ambience 20)
        {AMBIENCE, Ev(E::PLAY_TRACK, 30), S::PLAYING_TRACK, 30, Out(20) + Track(30), {}},
        {AMBIENCE, Ev(E::PLAY_NEXT_TRACK), S::PLAYING_PLAYLIST, 0, Out(20) + Track(11), {.playlist = At(TRACKS, 1)}},
        {AMBIENCE_NO_LIST, Ev(E::PLAY_NEXT_TRACK), S::PLAYING_AMBIENCE, 0, NONE, {}},
        {AMBIENCE, Ev(E::START_PLAYLIST), S::PLAYING_PLAYLIST, 0, Out(20) + Track(10), {}},
        {AMBIENCE_NO_LIST, Ev(E::START_PLAYLIST), S::PLAYING_AMBIENCE, 0, NONE, {}},
        {AMBIENCE, Ev(E::STOP_AMBIENCE), S::STOPPED, 0, Out(20), {}},
        {AMBIENCE, Ev(E::REMOVE_AMBIENCE), S::STOPPED, 0, Out(20), {.ambience_id = -1}},
        {AMBIENCE, Vl(E::SET_AMBIENCE, 0.6f), S::PLAYING_AMBIENCE, 0, Vol(20, 0.3f), {.ambience_volume = 0.6f}},
        {AMBIENCE, Vl(E::SET_AMBIENCE_BASE_VOLUME, 0.25f), S::PLAYING_AMBIENCE, 0, Vol(20, 0.2f), {.ambience_base_volume = 0.25f}},
        {AMBIENCE, Ev(E::START_AMBIENCE, 21), S::PLAYING_AMBIENCE, 0, NONE, {.ambience_id = 21}},  // old one plays on
        {AMBIENCE, Ev(E::STOP_PLAYLIST), S::PLAYING_AMBIENCE, 0, NONE, {.music_end_ms = T}},
        // PLAYING_TRACK (track 30)
        // A newer one-off track replaces the playing one, with or without a playlist behind it.
        {TRACK, Ev(E::PLAY_TRACK, 31), S::PLAYING_TRACK, 31, Out(30) + Track(31), {}},
        {TRACK_NO_LIST, Ev(E::PLAY_TRACK, 31), S::PLAYING_TRACK, 31, Out(30) + Track(31), {}},
        {TRACK_WITH_AMB, Ev(E::PLAY_TRACK, 30), S::PLAYING_TRACK, 30, Out(30) + Track(30), {}},  // from the start
        {TRACK, Ev(E::START_PLAYLIST), S::PLAYING_PLAYLIST, 0, Out(30) + Track(10), {}},
        {TRACK, Ev(E::START_AMBIENCE, 21), S::PLAYING_AMBIENCE, 0, Out(30) + Amb(21), {.ambience_id = 21}},
        {TRACK, Ev(E::STOP_TRACK), S::STOPPED, 0, Out(30), {}},
        {TRACK, Ev(E::TRACK_DONE), S::STOPPED, 0, Halt(30), {.music_end_ms = T}},
        {TRACK_WITH_AMB, Ev(E::TRACK_DONE), S::PLAYING_AMBIENCE, 0, Halt(30) + Amb(20), {.music_end_ms = T}},
        {TRACK, Vl(E::SET_MUSIC_VOLUME, 0.7f), S::PLAYING_TRACK, 30, Vol(30, 0.7f), {.music_volume = 0.7f}},
        {TRACK_WITH_AMB, Vl(E::SET_AMBIENCE, 0.6f), S::PLAYING_TRACK, 30, Vol(20, 0.3f), {.ambience_volume = 0.6f}},
        {TRACK_WITH_AMB, Ev(E::REMOVE_AMBIENCE), S::PLAYING_TRACK, 30, NONE, {.ambience_id = -1}},
        {TRACK, Pl(NO_TRACKS), S::PLAYING_TRACK, 30, NONE, {.playlist = NO_TRACKS}},
    };
    // Each row builds its own recorder and machine rather than using the fixture's, so no state
    // carries from one row to the next.
    for (const Row& row : table) {
        RecordingSounds recorder;
        AudioFSM machine(&recorder);
        recorder.now_ms = HISTORY_MS;
        for (const AudioEvent& event : row.from.history) machine.Dispatch(event);
        // Cleared after the history, then the clock moves to 5000, so only the event's own actions
        // and time stamps are checked.
        recorder.actions.clear();
        recorder.now_ms = EVENT_MS;
        // The snapshot to diff against; any field the row does not name must come out equal.
        const AudioFSMContext before = machine.GetContext();

        machine.Dispatch(row.event);

        SCOPED_TRACE(std::string(row.from.name) + " + " + EventTagName(row.event.tag));
        // Compared as names so a mismatch prints readable states.
        EXPECT_STREQ(StateTagName(machine.GetState()), StateTagName(row.next));
        if (row.next == StateTag::PLAYING_TRACK) {
            EXPECT_EQ(machine.GetTrack(), row.track);
        }
        EXPECT_EQ(recorder.actions, row.actions);
        ExpectContext(before, row.ctx, machine.GetContext());
    }
}

TEST_F(AudioFSMTest, PollReportsWhatTheSoundsCallFor) {
    using E = EventTag;
    // Ambience entered after the music stopped at `history_ms`; the rule compares unsigned 64-bit times.
    const Origin ambience_after_music{"ambience after music",
                                     {Pl(TRACKS), Ev(E::START_PLAYLIST), Ev(E::STOP_PLAYLIST), Ev(E::START_AMBIENCE, 20)}};
    const Origin ambience_after_music_no_list{
        "ambience after music, no playlist",
        {Pl(TRACKS), Ev(E::START_PLAYLIST), Ev(E::STOP_PLAYLIST), Pl(NO_TRACKS), Ev(E::START_AMBIENCE, 20)}};
    struct Row {
        Origin from;
        u64 history_ms;
        u64 now_ms;
        std::set<u32> stopped;  // taken out of the recorder's playing set
        std::set<u32> at_end;
        EventTag expected;
    };
    // A playlist track or one-off track counts as done either when it leaves the playing set or
    // when it reports being at its end. In ambience, PLAY_NEXT_TRACK is expected only once more
    // than 60000 ms have passed since music_end_ms: music ended at 1000, so 61000 gives NOP and
    // 61001 gives the event. With end 70000 and now 1000, the unsigned 1000 - 70000 wraps to a
    // huge difference.
    const std::vector<Row> table = {
        {STOPPED, 0, 0, {}, {}, E::NOP},
        {PLAYLIST, 0, 0, {}, {}, E::NOP},
        {PLAYLIST, 0, 0, {10}, {}, E::PLAYLIST_TRACK_DONE},
        {PLAYLIST, 0, 0, {}, {10}, E::PLAYLIST_TRACK_DONE},
        {PLAYLIST, 0, 0, {11}, {12}, E::NOP},  // only the current track counts
        {TRACK, 0, 0, {}, {}, E::NOP},
        {TRACK, 0, 0, {30}, {}, E::TRACK_DONE},
        {TRACK, 0, 0, {}, {30}, E::TRACK_DONE},
        {ambience_after_music, 1000, 61000, {}, {}, E::NOP},  // exactly a minute is not enough
        {ambience_after_music, 1000, 61001, {}, {}, E::PLAY_NEXT_TRACK},
        {ambience_after_music_no_list, 1000, 100000, {}, {}, E::NOP},
        {ambience_after_music, 70000, 1000, {}, {}, E::PLAY_NEXT_TRACK},  // end after now wraps around
        {AMBIENCE, 0, 60000, {}, {}, E::NOP},  // music never ended: counted from time 0
        {AMBIENCE, 0, 60001, {}, {}, E::PLAY_NEXT_TRACK},
    };
    for (const Row& row : table) {
        RecordingSounds recorder;
        AudioFSM machine(&recorder);
        // Unlike the transition table, the history runs at the row's own time, so STOP_PLAYLIST in
        // a history stamps history_ms.
        recorder.now_ms = row.history_ms;
        for (const AudioEvent& event : row.from.history) machine.Dispatch(event);
        // Makes IsPlaying false for a sound the machine started, as if it had finished on its own.
        for (u32 id : row.stopped) recorder.playing.erase(id);
        recorder.at_end = row.at_end;
        recorder.now_ms = row.now_ms;
        SCOPED_TRACE(std::string(row.from.name) + " at " + std::to_string(row.now_ms) + " ms");
        // Only the tag of the polled event is compared.
        EXPECT_STREQ(EventTagName(machine.Poll().tag), EventTagName(row.expected));
    }
}

TEST_F(AudioFSMTest, ANewPlaylistStartsOneTrackAfterItsCursorOnTheNextUpdate) {
    // Swapping playlists while one plays fades track 10 at once. The next Update finds the new
    // current track 40 not playing and treats it as a finished playlist track: it stops 40,
    // advances and starts 41.
    Reach(PLAYLIST);
    MusicPlaylist next = OTHER_TRACKS;
    fsm.Dispatch(Pl(next));
    next.Next();  // the caller's copy is not the machine's
    sounds.actions.clear();
    fsm.Update();
    EXPECT_EQ(sounds.actions, Halt(40) + Track(41));
    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_PLAYLIST);
    fsm.Update();
    EXPECT_EQ(sounds.actions, Halt(40) + Track(41)) << "the new track plays: nothing more happens";
}

// The ambience recorded during the playlist is kept through START_PLAYLIST. When track 10 ends at
// 3000 ms, the machine stamps that time and resumes ambience 20.
TEST_F(AudioFSMTest, AmbienceFillsTheGapBetweenTracksForAMinute) {
    Reach(PLAYLIST);
    fsm.Dispatch(Ev(EventTag::START_AMBIENCE, 20));  // recorded, then back to the music
    // START_AMBIENCE at 1000 ms replaced the music; restarting the playlist at 2000 brings back
    // track 10.
    sounds.now_ms = 2000;
    fsm.Dispatch(Ev(EventTag::START_PLAYLIST));
    sounds.actions.clear();

    sounds.now_ms = 3000;
    sounds.at_end.insert(10);
    fsm.Update();  // the track ends: the ambience takes over, the clock of silence starts
    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_AMBIENCE);
    EXPECT_EQ(sounds.actions, Halt(10) + Amb(20));
    sounds.actions.clear();

    // At 63000 exactly 60000 ms have passed and nothing happens; at 63001 the ambience fades and
    // the next track, 11, plays.
    sounds.now_ms = 63000;
    fsm.Update();
    EXPECT_EQ(sounds.actions, NONE);
    sounds.now_ms = 63001;
    fsm.Update();
    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_PLAYLIST);
    EXPECT_EQ(sounds.actions, Out(20) + Track(11));
}

TEST_F(AudioFSMTest, AOneOffTrackEndingWithoutAmbienceLeavesTheMusicStopped) {
    // TRACKS was started before the one-off track, yet once the track ends with no ambience, later
    // updates must not restart the playlist.
    Reach(TRACK);
    sounds.at_end.insert(30);
    fsm.Update();
    EXPECT_EQ(fsm.GetState(), StateTag::STOPPED);
    sounds.actions.clear();
    for (int i = 0; i < 3; ++i) fsm.Update();
    EXPECT_EQ(fsm.GetState(), StateTag::STOPPED);
    EXPECT_EQ(sounds.actions, NONE);
}

// The events as the menu and the battle screen post them: a battle that is decided while the start
// horn still sounds (no armies: the first tick decides it) plays its result, which the empty playlist
// posted with it does not stop; once it ends, the battle's ambience takes over.
TEST_F(AudioFSMTest, AResultDecidedWhileTheHornSoundsIsHeard) {
    // Horn and victory are both one-off tracks; ambience is the battle's, set before the horn.
    const u32 horn = 30, victory = 31, ambience = 20;
    Reach(PLAYLIST);  // the menu music
    // Posted in one burst before any Update, as the battle screen does.
    for (const AudioEvent& event : {Pl(OTHER_TRACKS), Ev(EventTag::START_PLAYLIST), Ev(EventTag::START_AMBIENCE, ambience),
                                    Vl(EventTag::SET_AMBIENCE, 0.5f), Ev(EventTag::PLAY_TRACK, horn)})
        fsm.Dispatch(event);
    // The horn is playing, so this Update leaves the machine in PLAYING_TRACK.
    fsm.Update();
    ASSERT_EQ(fsm.GetState(), StateTag::PLAYING_TRACK);
    sounds.actions.clear();

    fsm.Dispatch(Ev(EventTag::PLAY_TRACK, victory));
    // During a one-off track an empty playlist only replaces the stored playlist, as the
    // transition table expects, so victory keeps playing.
    fsm.Dispatch(Pl(NO_TRACKS));
    // Three frames check that nothing treats the victory track as done while it still plays.
    for (int frame = 0; frame < 3; ++frame) fsm.Update();
    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_TRACK);
    EXPECT_EQ(fsm.GetTrack(), victory);
    EXPECT_EQ(sounds.actions, Out(horn) + Track(victory));
    EXPECT_TRUE(sounds.playing.count(victory));

    sounds.actions.clear();
    // Putting victory at its end hands over to the ambience set before the horn: an immediate
    // stop, then the ambience start.
    sounds.at_end.insert(victory);
    fsm.Update();
    EXPECT_EQ(fsm.GetState(), StateTag::PLAYING_AMBIENCE);
    EXPECT_EQ(sounds.actions, Halt(victory) + Amb(ambience));
}

// Every listed tag maps to its qualified name; the casts to values outside the listed tags all
// give "Unknown".
TEST(AudioFSMNamesTest, EveryTagHasItsName) {
    const std::vector<std::pair<EventTag, const char*>> events = {
        {EventTag::PLAY_TRACK, "EventTag::PLAY_TRACK"},
        {EventTag::PLAY_NEXT_TRACK, "EventTag::PLAY_NEXT_TRACK"},
        {EventTag::START_PLAYLIST, "EventTag::START_PLAYLIST"},
        {EventTag::START_AMBIENCE, "EventTag::START_AMBIENCE"},
        {EventTag::STOP_PLAYLIST, "EventTag::STOP_PLAYLIST"},
        {EventTag::STOP_AMBIENCE, "EventTag::STOP_AMBIENCE"},
        {EventTag::STOP_TRACK, "EventTag::STOP_TRACK"},
        {EventTag::TRACK_DONE, "EventTag::TRACK_DONE"},
        {EventTag::PLAYLIST_TRACK_DONE, "EventTag::PLAYLIST_TRACK_DONE"},
        {EventTag::UPDATE_PLAYLIST, "EventTag::UPDATE_PLAYLIST"},
        {EventTag::REMOVE_AMBIENCE, "EventTag::REMOVE_AMBIENCE"},
        {EventTag::SET_MUSIC_VOLUME, "EventTag::SET_MUSIC_VOLUME"},
        {EventTag::SET_AMBIENCE, "EventTag::SET_AMBIENCE"},
        {EventTag::SET_AMBIENCE_BASE_VOLUME, "EventTag::SET_AMBIENCE_BASE_VOLUME"},
        {EventTag::NOP, "EventTag::NOP"},
        {static_cast<EventTag>(15), "Unknown"},
        {static_cast<EventTag>(-1), "Unknown"},
    };
    for (const auto& [tag, name] : events) EXPECT_STREQ(EventTagName(tag), name);
    const std::vector<std::pair<StateTag, const char*>> states = {
        {StateTag::PLAYING_PLAYLIST, "StateTag::PLAYING_PLAYLIST"},
        {StateTag::PLAYING_AMBIENCE, "StateTag::PLAYING_AMBIENCE"},
        {StateTag::PLAYING_TRACK, "StateTag::PLAYING_TRACK"},
        {StateTag::STOPPED, "StateTag::STOPPED"},
        {static_cast<StateTag>(4), "Unknown"},
    };
    for (const auto& [tag, name] : states) EXPECT_STREQ(StateTagName(tag), name);
}

// new_playlist is null both for a default event and for one built by Of.
TEST(AudioEventTest, ADefaultEventIsANopWithAZeroPayload) {
    const AudioEvent event;
    EXPECT_EQ(event.tag, EventTag::NOP);
    EXPECT_EQ(event.new_playlist, nullptr);
    EXPECT_EQ(AudioEvent::Of(EventTag::STOP_TRACK).new_playlist, nullptr);
}

}  // namespace
