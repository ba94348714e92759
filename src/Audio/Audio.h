#pragma once
// The game's sound service, held by the Engine. Sounds are loaded into a pool and addressed by u32 ids:
// music and ambience streamed, effects decoded whole, per-division copies sharing an effect's data.
// Music and ambience are chosen by the state machine (AudioFSM) through the event operations below;
// positional effects are driven by SoundCommands from the battle simulation.
//
// The mixing engine renders into an SDL audio device from SDL's audio thread. Without a device (no
// sound card, no audio subsystem) it keeps running silently: Update renders the elapsed time itself,
// so sounds still load, ids are handed out and the music machine still moves on.
#include <SDL.h>
#include <glm/vec3.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "Audio/AudioFSM.h"
#include "Audio/ISoundControl.h"
#include "Audio/MixingEngine.h"
#include "Audio/MusicPlaylist.h"
#include "Audio/Sound.h"
#include "Audio/SoundCommand.h"
#include "Audio/SoundsContainer.h"
#include "Engine/Types.h"

// SDL's audio callback: mixes `length` bytes of 48000 Hz stereo float frames into `stream`.
void AudioDeviceCallback(void* user, Uint8* stream, int length);

class Audio : private ISoundControl {
public:
    Audio();
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Lifecycle, driven by the Engine. Init is false when the engine or the device failed (logged);
    // after a device failure the engine keeps running silently.
    bool Init();
    void Update();
    void Shutdown();

    // Loading: an id, or nothing after logging the failure.
    std::optional<u32> LoadMusicTrack(const char* path);
    std::optional<u32> LoadAmbienceSound(const char* path);
    std::optional<u32> LoadSound(const char* path);
    // An independent instance of an effect loaded with LoadSound, sharing its decoded data.
    std::optional<u32> CopySound(u32 source_id);
    void FreeSound(u32 id);

    // Music and ambience: each posts one event to the state machine.
    void PlayTrack(u32 id);
    void StopTrack();
    void SetMusicVolume(float volume);
    void UpdatePlaylist(const MusicPlaylist& playlist);
    void StopPlaylist();
    void StartPlaylist();
    void StartAmbience(u32 id);
    void StopAmbience();
    void RemoveAmbience();
    void SetAmbience(float volume);
    void SetAmbienceBaseVolume(float volume);

    // Positional sounds and the listener.
    void ProcessSoundCommands(std::span<const SoundCommand> commands);
    // Loops the sound with linear attenuation (full within 10 units, silent beyond 20); a sound already
    // playing carries on where it is.
    void PlaySound(u32 id);
    void StopSound(u32 id);
    void SetSoundPosition(u32 id, const glm::vec3& position);
    void SetSoundVolume(u32 id, float volume);
    glm::vec3 GetListenerPosition() const;
    void SetListenerPosition(const glm::vec3& position);
    float GetMasterVolume() const { return m_master_volume; }
    void SetMasterVolume(float volume);

    // The audio panel's body, drawn inside a window or header the caller opened.
    void DrawDebugPanel();
    // The content width the panel needs: its sliders with their labels, and its lines with numbers as
    // wide as "-1000.000000" (a listener anywhere on a battlefield a thousand units a side).
    static float DebugPanelWidth();

    // How many more sounds can be loaded or copied: every sound holds one of the mixing engine's
    // sources, of which there are a fixed number (0 without a mixing engine).
    u64 GetFreeSources() const;

    // Inspection (tests, tools).
    MixingEngine* GetMixer() { return m_mixer.get(); }
    bool HasDevice() const { return m_device_id != 0; }
    u64 GetSoundCount() const { return m_sound_pool.Count(); }
    const AudioFSM& GetFSM() const { return m_fsm; }

private:
    friend void AudioDeviceCallback(void* user, Uint8* stream, int length);

    std::optional<u32> Load(const char* path, bool stream);
    void RenderSilently();

    // ISoundControl, for the state machine.
    void SetVolume(u32 id, float volume) override { m_sound_pool.Get(id)->SetVolume(volume); }
    void CancelScheduledStop(u32 id) override { m_sound_pool.Get(id)->CancelScheduledStop(); }
    void Fade(u32 id, float from, float to, u64 ms) override { m_sound_pool.Get(id)->Fade(from, to, ms); }
    void SeekToStart(u32 id) override { m_sound_pool.Get(id)->SeekToStart(); }
    void Start(u32 id) override { m_sound_pool.Get(id)->Start(); }
    void Stop(u32 id) override { m_sound_pool.Get(id)->Stop(); }
    void StopWithFade(u32 id, u64 ms) override { m_sound_pool.Get(id)->StopWithFade(ms); }
    bool AtEnd(u32 id) override { return m_sound_pool.Get(id)->AtEnd(); }
    bool IsPlaying(u32 id) override { return m_sound_pool.Get(id)->IsPlaying(); }
    u64 GetTimeMs() override { return m_mixer ? m_mixer->GetTimeMs() : 0; }

    SoundsContainer<Sound> m_sound_pool;
    std::unique_ptr<MixingEngine> m_mixer;
    u32 m_device_id = 0;
    float m_master_volume = 1.0f;
    AudioFSM m_fsm;

    // Without a device: the wall time and engine clock the silent clock is counted from, and the
    // scratch buffer it renders into.
    std::chrono::steady_clock::time_point m_silent_origin{};
    u64 m_silent_origin_frames = 0;
    std::vector<float> m_scratch;
};
