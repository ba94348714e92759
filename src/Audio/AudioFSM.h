#pragma once
// The music and ambience state machine: plays a playlist track after track, one-off event tracks and a
// looping ambience, switching between them with 500 ms fades, and returns from the ambience to the
// playlist once the music has been silent for a minute. Driven by events from Audio and by its own poll
// once per frame. Main thread only.
#include "Audio/ISoundControl.h"
#include "Audio/MusicPlaylist.h"
#include "Engine/Types.h"

enum class StateTag : i32 {
    PLAYING_PLAYLIST = 0,
    PLAYING_AMBIENCE = 1,
    PLAYING_TRACK = 2,
    STOPPED = 3,
};

enum class EventTag : i32 {
    PLAY_TRACK = 0,
    PLAY_NEXT_TRACK = 1,  // from the poll
    START_PLAYLIST = 2,
    START_AMBIENCE = 3,
    STOP_PLAYLIST = 4,
    STOP_AMBIENCE = 5,
    STOP_TRACK = 6,
    TRACK_DONE = 7,           // from the poll
    PLAYLIST_TRACK_DONE = 8,  // from the poll
    UPDATE_PLAYLIST = 9,
    REMOVE_AMBIENCE = 10,
    SET_MUSIC_VOLUME = 11,
    SET_AMBIENCE = 12,
    SET_AMBIENCE_BASE_VOLUME = 13,
    NOP = 14,  // from the poll
};

const char* EventTagName(EventTag tag);
const char* StateTagName(StateTag tag);

struct AudioEvent {
    EventTag tag = EventTag::NOP;
    // Read according to the tag.
    union {
        const MusicPlaylist* new_playlist = nullptr;  // UPDATE_PLAYLIST; valid only during the dispatch
        u32 sound_id;                                 // PLAY_TRACK, START_AMBIENCE
        float value;                                  // SET_MUSIC_VOLUME, SET_AMBIENCE, SET_AMBIENCE_BASE_VOLUME
    };

    static AudioEvent Of(EventTag tag) {
        AudioEvent event;
        event.tag = tag;
        return event;
    }
    static AudioEvent WithSound(EventTag tag, u32 id) {
        AudioEvent event = Of(tag);
        event.sound_id = id;
        return event;
    }
    static AudioEvent WithValue(EventTag tag, float v) {
        AudioEvent event = Of(tag);
        event.value = v;
        return event;
    }
    static AudioEvent WithPlaylist(const MusicPlaylist& playlist) {
        AudioEvent event = Of(EventTag::UPDATE_PLAYLIST);
        event.new_playlist = &playlist;
        return event;
    }
};

struct AudioFSMContext {
    ISoundControl* audio = nullptr;  // the sounds and the mixing clock
    MusicPlaylist playlist;          // the machine's own copy
    u64 music_end_ms = 0;            // engine time when music last stopped or ended
    i32 ambience_id = -1;            // -1: none
    float music_volume = 0.5f;       // given to every track that starts
    float ambience_volume = 1.0f;    // requested by the battle screen (camera zoom)
    float ambience_base_volume = 1.0f;
};

class AudioFSM {
public:
    static constexpr u64 FADE_MS = 500;
    static constexpr u64 AMBIENCE_BEFORE_MUSIC_MS = 60000;

    explicit AudioFSM(ISoundControl* audio) { ctx.audio = audio; }

    // Runs the current state's handler, then records the event in the context.
    void Dispatch(const AudioEvent& event);
    // Once per frame: dispatches what the playing sound's progress calls for.
    void Update() { Dispatch(Poll()); }
    AudioEvent Poll();

    StateTag GetState() const { return m_state_tag; }
    u32 GetTrack() const { return m_track; }
    const AudioFSMContext& GetContext() const { return ctx; }

private:
    struct Next {
        StateTag tag;
        u32 track = 0;  // PLAYING_TRACK only
    };

    static Next OnStopped(AudioFSM& fsm, const AudioEvent& event);
    static Next OnPlayingPlaylist(AudioFSM& fsm, const AudioEvent& event);
    static Next OnPlayingAmbience(AudioFSM& fsm, const AudioEvent& event);
    static Next OnPlayingTrack(AudioFSM& fsm, const AudioEvent& event);
    static AudioEvent PollPlayingPlaylist(AudioFSM& fsm);
    static AudioEvent PollPlayingAmbience(AudioFSM& fsm);
    static AudioEvent PollPlayingTrack(AudioFSM& fsm);

    // The machine's actions on sounds.
    void StartTrack(u32 id);
    void StartAmbience(u32 id);
    void FadeOut(u32 id);
    void StopNow(u32 id);
    // Ambience volume changes that apply whenever an ambience is set (playing or not).
    bool SetAmbienceVolumes(const AudioEvent& event);

    StateTag m_state_tag = StateTag::STOPPED;
    u32 m_track = 0;
    AudioFSMContext ctx;
};
