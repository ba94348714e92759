#pragma once
// One sound object of the mixing engine: an OpenAL source fed either by a whole decoded mono buffer
// (effects, shared by every copy and freed with the last of them) or by a libsndfile stream refilled
// from Update (music and ambience, never positional). Fades and scheduled stops are applied by Update
// against the engine clock.
//
// Playing state follows the game's needs rather than OpenAL's: Start on a playing sound changes
// nothing, Stop keeps the position, a stream that ran dry because Update came late is still playing
// (not at its end) and resumes, and a sound is at its end only once a non-looping source has played
// its last frame.
#include <glm/vec3.hpp>

#include <limits>
#include <memory>

#include "Engine/Types.h"

class MixingEngine;

class Sound {
public:
    // What a sound file may ask of the game. Its header sizes the buffers (a quarter of a second of
    // every channel for a stream) and an effect is decoded whole, so a few bytes claiming a huge rate or
    // an effect that decodes to hours would take gigabytes. 384 kHz is the highest rate audio
    // hardware offers, 8 channels is 7.1 sound, and a marching or fighting loop lasts seconds.
    static constexpr int MAX_SAMPLE_RATE = 384000;
    static constexpr int MAX_CHANNELS = 8;
    static constexpr int MAX_EFFECT_SECONDS = 60;

    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Decodes the whole file into one mono buffer (positional effects). False when it cannot be read
    // or asks for more than the bounds above, after logging "AUDIO ERROR: Sound <path>: <reason>".
    bool LoadDecoded(MixingEngine& engine, const char* path);
    // Opens the file now and keeps it open (the caller may change the working directory later). False
    // as for LoadDecoded; a stream's length is not bounded, it is never held whole.
    bool LoadStream(MixingEngine& engine, const char* path);
    // A new source playing the same decoded buffer; false for a stream, which has no shared data.
    bool LoadCopy(const Sound& source);
    bool IsLoaded() const { return m_source != 0; }

    void SetLooping(bool looping);
    // Linear attenuation, clamped: full volume within min_distance, silent beyond max_distance.
    void SetLinearAttenuation(float min_distance, float max_distance, float rolloff);
    void SetPosition(const glm::vec3& position);
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }

    void Start();
    void Stop();
    // Fades from the current fade level to silence over `ms` and stops then.
    void StopWithFade(u64 ms);
    // Fade level from `from` to `to` over `ms`, starting now; multiplies the volume.
    void Fade(float from, float to, u64 ms);
    void CancelScheduledStop() { m_stop_at = NEVER; }
    void SeekToStart();

    bool IsPlaying() const { return m_playing; }
    bool AtEnd() const { return m_at_end; }

    // Once per frame: scheduled stop, fade level, stream refill, end detection.
    void Update();

private:
    struct DecodedBuffer;
    struct Stream;
    static constexpr u64 NEVER = std::numeric_limits<u64>::max();

    bool CreateSource();
    float FadeLevel(u64 now) const;
    void ApplyGain();
    void UnqueueProcessed();
    void QueueStreamData();
    void ServiceStream();

    MixingEngine* m_engine = nullptr;
    unsigned m_source = 0;
    std::shared_ptr<const DecodedBuffer> m_buffer;
    std::unique_ptr<Stream> m_stream;

    bool m_playing = false;
    bool m_at_end = false;
    bool m_looping = false;
    bool m_positional = false;

    float m_volume = 1.0f;
    float m_fade_from = 1.0f;
    float m_fade_to = 1.0f;
    u64 m_fade_start = 0;   // engine frames
    u64 m_fade_frames = 0;  // 0: no fade running, the level is m_fade_to
    u64 m_stop_at = NEVER;  // engine frames
    float m_applied_gain = -1.0f;
};
