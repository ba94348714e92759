#pragma once
// The game's mixing engine: an OpenAL Soft loopback device that mixes every playing source into
// 48000 Hz stereo float frames on demand. Whoever pulls frames (the SDL audio callback, or
// Audio::Update when no device could be opened) advances its clock, the count of frames rendered.
// Sound objects (Sound.h) live in its context; create them after Init and destroy them before Shutdown.
#include <AL/alc.h>
#include <glm/vec3.hpp>

#include <atomic>

#include "Engine/Types.h"

class MixingEngine {
public:
    static constexpr u32 SAMPLE_RATE = 48000;
    static constexpr u32 CHANNELS = 2;

    MixingEngine() = default;
    ~MixingEngine() { Shutdown(); }
    MixingEngine(const MixingEngine&) = delete;
    MixingEngine& operator=(const MixingEngine&) = delete;

    // Opens the loopback device and makes its context current. False when OpenAL cannot provide it.
    bool Init();
    void Shutdown();

    // Mixes `frames` interleaved stereo frames into `out` and advances the clock. Called from the audio
    // thread while the main thread changes sounds; OpenAL synchronises the two.
    void Render(float* out, u32 frames);

    u64 GetTimeFrames() const { return m_frames.load(std::memory_order_acquire); }
    u64 GetTimeMs() const { return GetTimeFrames() * 1000 / SAMPLE_RATE; }
    static u64 MsToFrames(u64 ms) { return ms * SAMPLE_RATE / 1000; }

    // Overall gain; false (and unchanged) when OpenAL refuses the value.
    bool SetVolume(float volume);
    void SetListenerPosition(const glm::vec3& position);
    glm::vec3 GetListenerPosition() const;

    // How many sources (sounds) the context can hold at once, mono and stereo together; 0 before Init.
    u32 GetSourceLimit() const;

    // Changes made between BeginBatch and EndBatch reach the mixer together.
    void BeginBatch();
    void EndBatch();

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::atomic<u64> m_frames{0};
};
