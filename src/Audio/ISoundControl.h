#pragma once
// What the music and ambience state machine needs of the sound service: control over the sounds it
// plays, by id, and the mixing engine's clock. Audio provides it; tests provide a recording stand-in.
#include "Engine/Types.h"

class ISoundControl {
public:
    virtual ~ISoundControl() = default;

    virtual void SetVolume(u32 id, float volume) = 0;
    virtual void CancelScheduledStop(u32 id) = 0;
    virtual void Fade(u32 id, float from, float to, u64 ms) = 0;
    virtual void SeekToStart(u32 id) = 0;
    virtual void Start(u32 id) = 0;
    virtual void Stop(u32 id) = 0;
    virtual void StopWithFade(u32 id, u64 ms) = 0;
    virtual bool AtEnd(u32 id) = 0;
    virtual bool IsPlaying(u32 id) = 0;
    // Mixing-engine time in milliseconds.
    virtual u64 GetTimeMs() = 0;
};
