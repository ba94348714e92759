// Audio: lifecycle and device, loading, music events, positional sounds, the debug panel.
//
// Index
//   - Lifecycle (Init, Update, Shutdown, AudioDeviceCallback, silent rendering)
//   - Loading and freeing
//   - Music and ambience events
//   - Positional sounds, listener and master volume
//   - Debug panel
#include "Audio/Audio.h"

#include <imgui.h>

#include <algorithm>

#include "Engine/GuiUtils.h"
#include "Engine/Log.h"

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

Audio::Audio() : m_fsm(this) {}

// Shutdown closes the device before the engine goes, so destroying an initialised Audio stops the
// callback first; after an explicit Shutdown the device id is already 0 and the close is skipped.
Audio::~Audio() {
    Shutdown();
}

void AudioDeviceCallback(void* user, Uint8* stream, int length) {
    Audio* audio = static_cast<Audio*>(user);
    // SDL gives the buffer size in bytes and each frame holds CHANNELS floats, so with two
    // channels a 4096-byte buffer is 4096 / (2 * 4) = 512 frames.
    const u32 frames = static_cast<u32>(length) / (MixingEngine::CHANNELS * sizeof(float));
    // The stream holds floats because the device was opened with AUDIO_F32SYS and no format
    // changes allowed.
    audio->m_mixer->Render(reinterpret_cast<float*>(stream), frames);
}

bool Audio::Init() {
    // The device callback and the silent path both render through this engine; on failure it is
    // reset so every m_mixer check elsewhere sees no engine.
    m_mixer = std::make_unique<MixingEngine>();
    if (!m_mixer->Init()) {
        Log("AUDIO ERROR: Failed to initialize audio engine.\n");
        m_mixer.reset();
        return false;
    }

    Log("AUDIO INFO: Available audio devices:\n");
    const int devices = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < devices; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        // SDL may return null for a name; an empty string is logged instead.
        Log("AUDIO INFO: Audio device #%i: %s\n", i, name ? name : "");
    }

    // No format changes allowed: SDL converts whatever the hardware wants, so the callback always
    // receives the engine's own format.
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(MixingEngine::SAMPLE_RATE);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(MixingEngine::CHANNELS);
    // 512 frames per callback, about 10.7 ms at 48000 Hz.
    wanted.samples = 512;
    wanted.callback = AudioDeviceCallback;
    // The callback gets this object back through userdata, so the Audio must stay at this address
    // while the device is open.
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_device_id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device_id == 0) {
        // Keep the engine: loading and the music machine work the same, Update renders into nothing.
        Log("AUDIO ERROR: Failed to open SDL audio device: %s\n", SDL_GetError());
        // The silent clock starts here: the wall time paired with the engine's frame count at that
        // moment, which RenderSilently counts forward from.
        m_silent_origin = std::chrono::steady_clock::now();
        m_silent_origin_frames = m_mixer->GetTimeFrames();
        return false;
    }
    // SDL opens devices paused; unpausing starts the callback.
    SDL_PauseAudioDevice(m_device_id, 0);
    return true;
}

void Audio::RenderSilently() {
    using namespace std::chrono;
    // At 48000 Hz a chunk is 2400 frames (50 ms) and the lag cap is 48000 frames (one second).
    constexpr u64 CHUNK_FRAMES = MixingEngine::SAMPLE_RATE / 20;
    constexpr u64 MAX_LAG_FRAMES = MixingEngine::SAMPLE_RATE;  // after a long stall, drop the time lost
    // The clock follows wall time from the origin; whatever it lags behind is rendered now. Frames
    // rendered by anyone else count too, so a clock that is ahead renders nothing.
    const auto now = steady_clock::now();
    const u64 elapsed_ns = static_cast<u64>(std::max<i64>(0, duration_cast<nanoseconds>(now - m_silent_origin).count()));
    // Example: origin at 1000 frames and 0.5 s elapsed gives 1000 + 500000000 * 48000 / 1e9 =
    // 25000 target frames.
    const u64 target = m_silent_origin_frames + elapsed_ns * MixingEngine::SAMPLE_RATE / 1000000000ull;
    const u64 clock = m_mixer->GetTimeFrames();
    if (target <= clock) return;
    u64 frames = target - clock;
    // After a three-second stall the lag is 144000 frames: only 48000 are rendered and the origin
    // moves to now, at the clock those frames reach, so the next call counts from here and the
    // rest is never rendered.
    if (frames > MAX_LAG_FRAMES) {
        frames = MAX_LAG_FRAMES;
        m_silent_origin = now;
        m_silent_origin_frames = clock + frames;
    }
    // Sized for a full chunk; later calls keep the same size and reuse the allocation.
    m_scratch.resize(CHUNK_FRAMES * MixingEngine::CHANNELS);
    while (frames > 0) {
        // Example: 5000 frames render as 2400, 2400 and 200, with two stream refills between; the
        // refill after the last chunk is Update's own.
        const u64 chunk = std::min(frames, CHUNK_FRAMES);
        m_mixer->Render(m_scratch.data(), static_cast<u32>(chunk));
        frames -= chunk;
        // Streams refill between chunks, as they would between device callbacks.
        if (frames > 0) m_sound_pool.ForEach([](Sound& sound) { sound.Update(); });
    }
}

void Audio::Update() {
    // Silent rendering needs an engine but no device; it runs before the refill below so streams
    // top up what it consumed, and the state machine updates last, after this frame's rendering.
    if (m_mixer && m_device_id == 0) RenderSilently();
    m_sound_pool.ForEach([](Sound& sound) { sound.Update(); });
    m_fsm.Update();
}

void Audio::Shutdown() {
    // The device goes first so that the callback never sees a released engine.
    if (m_device_id != 0) {
        SDL_CloseAudioDevice(m_device_id);
        m_device_id = 0;
    }
    // Sounds go before the engine they were loaded into.
    m_sound_pool.Clear();
    m_mixer.reset();
}

// ---------------------------------------------------------------------------------------------
// Loading and freeing
// ---------------------------------------------------------------------------------------------

std::optional<u32> Audio::Load(const char* path, bool stream) {
    // A slot is taken first and given back on any failure, so a failed load leaves the pool's
    // count as it was; without an engine loading always fails.
    const u32 id = m_sound_pool.Alloc();
    Sound* sound = m_sound_pool.Get(id);
    const bool loaded = m_mixer && (stream ? sound->LoadStream(*m_mixer, path) : sound->LoadDecoded(*m_mixer, path));
    if (!loaded) {
        Log("AUDIO ERROR: Failed to initialize sound: %s\n", path);
        m_sound_pool.Free(id);
        return std::nullopt;
    }
    return id;
}

std::optional<u32> Audio::LoadMusicTrack(const char* path) {
    return Load(path, true);
}

std::optional<u32> Audio::LoadAmbienceSound(const char* path) {
    const std::optional<u32> id = Load(path, true);
    // Only a loaded ambience is set to loop; on failure nothing is touched.
    if (id) m_sound_pool.Get(*id)->SetLooping(true);
    return id;
}

std::optional<u32> Audio::LoadSound(const char* path) {
    return Load(path, false);
}

std::optional<u32> Audio::CopySound(u32 source_id) {
    const Sound* source = m_sound_pool.Get(source_id);
    const u32 id = m_sound_pool.Alloc();
    // As in Load, the slot is freed again when the copy fails.
    if (!m_sound_pool.Get(id)->LoadCopy(*source)) {
        Log("AUDIO ERROR: Could not copy sound\n");
        m_sound_pool.Free(id);
        return std::nullopt;
    }
    return id;
}

void Audio::FreeSound(u32 id) {
    m_sound_pool.Free(id);
}

u64 Audio::GetFreeSources() const {
    if (!m_mixer) return 0;
    const u64 limit = m_mixer->GetSourceLimit();
    const u64 used = m_sound_pool.Count();
    // Clamped at zero rather than wrapping, should the pool hold more sounds than the engine's
    // limit.
    return limit > used ? limit - used : 0;
}

// ---------------------------------------------------------------------------------------------
// Music and ambience events
// ---------------------------------------------------------------------------------------------

void Audio::PlayTrack(u32 id) {
    // Each event operation runs the state machine's handler at once, inside Dispatch, so its
    // effects on sounds happen before the call returns.
    m_fsm.Dispatch(AudioEvent::WithSound(EventTag::PLAY_TRACK, id));
}

void Audio::StopTrack() {
    m_fsm.Dispatch(AudioEvent::Of(EventTag::STOP_TRACK));
}

void Audio::SetMusicVolume(float volume) {
    m_fsm.Dispatch(AudioEvent::WithValue(EventTag::SET_MUSIC_VOLUME, volume));
}

void Audio::UpdatePlaylist(const MusicPlaylist& playlist) {
    m_fsm.Dispatch(AudioEvent::WithPlaylist(playlist));
}

void Audio::StopPlaylist() {
    m_fsm.Dispatch(AudioEvent::Of(EventTag::STOP_PLAYLIST));
}

void Audio::StartPlaylist() {
    m_fsm.Dispatch(AudioEvent::Of(EventTag::START_PLAYLIST));
}

void Audio::StartAmbience(u32 id) {
    m_fsm.Dispatch(AudioEvent::WithSound(EventTag::START_AMBIENCE, id));
}

void Audio::StopAmbience() {
    m_fsm.Dispatch(AudioEvent::Of(EventTag::STOP_AMBIENCE));
}

void Audio::RemoveAmbience() {
    m_fsm.Dispatch(AudioEvent::Of(EventTag::REMOVE_AMBIENCE));
}

void Audio::SetAmbience(float volume) {
    m_fsm.Dispatch(AudioEvent::WithValue(EventTag::SET_AMBIENCE, volume));
}

void Audio::SetAmbienceBaseVolume(float volume) {
    m_fsm.Dispatch(AudioEvent::WithValue(EventTag::SET_AMBIENCE_BASE_VOLUME, volume));
}

// ---------------------------------------------------------------------------------------------
// Positional sounds, listener and master volume
// ---------------------------------------------------------------------------------------------

void Audio::ProcessSoundCommands(std::span<const SoundCommand> commands) {
    // An empty span skips batching entirely; otherwise every command goes between one BeginBatch
    // and EndBatch, and without an engine the commands still reach the sounds.
    if (commands.empty()) return;
    if (m_mixer) m_mixer->BeginBatch();
    for (const SoundCommand& command : commands) {
        switch (command.kind) {
            case SoundCommand::PLAY: PlaySound(command.sound_id); break;
            case SoundCommand::STOP: StopSound(command.sound_id); break;
            case SoundCommand::SET_POSITION:
                // value carries x, y, z for a position and the volume in its first element.
                SetSoundPosition(command.sound_id, {command.value[0], command.value[1], command.value[2]});
                break;
            case SoundCommand::SET_VOLUME: SetSoundVolume(command.sound_id, command.value[0]); break;
            default: break;
        }
    }
    if (m_mixer) m_mixer->EndBatch();
}

void Audio::PlaySound(u32 id) {
    Sound* sound = m_sound_pool.Get(id);
    // Looping and attenuation are set again on every play, so a sound's own settings for them are
    // overwritten each time.
    sound->SetLooping(true);
    sound->SetLinearAttenuation(10.0f, 20.0f, 1.0f);
    sound->Start();
}

void Audio::StopSound(u32 id) {
    m_sound_pool.Get(id)->Stop();
}

void Audio::SetSoundPosition(u32 id, const glm::vec3& position) {
    m_sound_pool.Get(id)->SetPosition(position);
}

void Audio::SetSoundVolume(u32 id, float volume) {
    m_sound_pool.Get(id)->SetVolume(volume);
}

glm::vec3 Audio::GetListenerPosition() const {
    // Without an engine the listener is reported at the origin.
    return m_mixer ? m_mixer->GetListenerPosition() : glm::vec3(0.0f);
}

void Audio::SetListenerPosition(const glm::vec3& position) {
    if (m_mixer) m_mixer->SetListenerPosition(position);
}

void Audio::SetMasterVolume(float volume) {
    // The remembered volume changes only when the engine accepts the new one, so the panel keeps
    // showing the last accepted value.
    if (!m_mixer || !m_mixer->SetVolume(volume)) {
        Log("AUDIO ERROR: Could not set master volume\n");
        return;
    }
    m_master_volume = volume;
}

// ---------------------------------------------------------------------------------------------
// Debug panel
// ---------------------------------------------------------------------------------------------

namespace {

// The panel's sliders and its lines of numbers, in order.
enum PanelSlider { SLIDER_MASTER_VOLUME, SLIDER_MUSIC_VOLUME, SLIDER_AMBIENCE_BASE_VOLUME };
// Indexed by PanelSlider, so the two must list the same entries in the same order; PANEL_LINES
// pairs with PanelLine the same way.
constexpr const char* PANEL_SLIDERS[] = {"Master volume", "Music volume", "Ambience base volume"};
enum PanelLine { LINE_AMBIENCE_VOLUME, LINE_AMBIENCE_TRUE_VOLUME, LINE_LISTENER_POSITION };
constexpr const char* PANEL_LINES[] = {
    "Ambience track sound volume     : %f",
    "Ambience track true sound volume: %f",
    "Listener position: {x: %f, y: %f, z: %f}",
};

}  // namespace

float Audio::DebugPanelWidth() {
    // Lines are measured with -1000.0 as their numbers, then widened to the widest labelled
    // slider.
    float width = WidestFloatLine(PANEL_LINES, -1000.0f);
    for (const char* slider : PANEL_SLIDERS) width = std::max(width, LabelledWidgetWidth(slider));
    return width;
}

void Audio::DrawDebugPanel() {
    const AudioFSMContext& ctx = m_fsm.GetContext();

    float master = m_master_volume;
    // Each slider edits a copy and calls its setter only on a change; music and base volumes are
    // read from the context, which Dispatch updates after the handler, so the next frame shows the
    // new value.
    if (ImGui::SliderFloat(PANEL_SLIDERS[SLIDER_MASTER_VOLUME], &master, 0.0f, 1.0f, "%.3f")) SetMasterVolume(master);
    float music = ctx.music_volume;
    if (ImGui::SliderFloat(PANEL_SLIDERS[SLIDER_MUSIC_VOLUME], &music, 0.0f, 1.0f, "%.3f")) SetMusicVolume(music);
    float base = ctx.ambience_base_volume;
    if (ImGui::SliderFloat(PANEL_SLIDERS[SLIDER_AMBIENCE_BASE_VOLUME], &base, 0.0f, 1.0f, "%.3f")) SetAmbienceBaseVolume(base);
    ImGui::Text(PANEL_LINES[LINE_AMBIENCE_VOLUME], ctx.ambience_volume);
    // The true volume is the product the state machine applies to the ambience sound.
    ImGui::Text(PANEL_LINES[LINE_AMBIENCE_TRUE_VOLUME], ctx.ambience_volume * ctx.ambience_base_volume);
    const glm::vec3 listener = GetListenerPosition();
    ImGui::Text(PANEL_LINES[LINE_LISTENER_POSITION], listener.x, listener.y, listener.z);

    ImGui::Separator();
    if (ImGui::Button("Stop playlist")) StopPlaylist();
    if (ImGui::Button("Start playlist")) StartPlaylist();
    if (ImGui::Button("Stop Track")) StopTrack();
    // ambience_id -1 means no ambience is known, so its buttons are hidden.
    if (ctx.ambience_id != -1) {
        if (ImGui::Button("Play ambience")) StartAmbience(static_cast<u32>(ctx.ambience_id));
        if (ctx.ambience_id != -1 && ImGui::Button("Stop ambience")) StopAmbience();
    }

    ImGui::Separator();
    ImGui::Text("FSM");
    ImGui::Text("State   : %s", StateTagName(m_fsm.GetState()));
    ImGui::Text("Ambience: %u", static_cast<u32>(ctx.ambience_id));

    ImGui::Separator();
    ImGui::Text("Stats");
    ImGui::Text("Sound cnt: %lu", m_sound_pool.Count());
}
