/*
 * Opens an OpenAL Soft loopback device whose context mixes every source into stereo float frames
 * only when Render is called, so the frame counter advances exactly as fast as frames are pulled.
 * Init must succeed before Render, listener calls or batches; Shutdown releases the context before
 * the device that owns it.
 */
#include "Audio/MixingEngine.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>

bool MixingEngine::Init() {
    m_device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!m_device) return false;
    // Every division owns two looping sources, so ask for far more mono sources than the default.
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
        ALC_FREQUENCY, static_cast<ALCint>(SAMPLE_RATE), ALC_HRTF_SOFT, ALC_FALSE,
        ALC_MONO_SOURCES, 2048, ALC_STEREO_SOURCES, 64, 0,
    };
    // The chain stops at the first failure, and Shutdown then frees whatever context or device was
    // already made.
    if (!alcIsRenderFormatSupportedSOFT(m_device, static_cast<ALCsizei>(SAMPLE_RATE), ALC_STEREO_SOFT, ALC_FLOAT_SOFT) ||
        !(m_context = alcCreateContext(m_device, attributes)) || !alcMakeContextCurrent(m_context) ||
        !alIsExtensionPresent("AL_EXT_FLOAT32") || !alIsExtensionPresent("AL_EXT_source_distance_model")) {
        Shutdown();
        return false;
    }
    // Attenuation is chosen per source: effects are set to linear when played, streams never attenuate.
    alEnable(AL_SOURCE_DISTANCE_MODEL);
    // The clock restarts from zero on each successful Init.
    m_frames.store(0, std::memory_order_release);
    return true;
}

void MixingEngine::Shutdown() {
    if (m_context) {
        // The context is made non-current before it is destroyed, and destroyed before its device
        // is closed.
        if (alcGetCurrentContext() == m_context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        m_context = nullptr;
    }
    if (m_device) {
        alcCloseDevice(m_device);
        m_device = nullptr;
    }
}

void MixingEngine::Render(float* out, u32 frames) {
    alcRenderSamplesSOFT(m_device, out, static_cast<ALCsizei>(frames));
    // Example: 480 frames advance the clock by 10 ms at 48000 Hz; the release half pairs with the
    // acquire load in GetTimeFrames.
    m_frames.fetch_add(frames, std::memory_order_acq_rel);
}

bool MixingEngine::SetVolume(float volume) {
    // Clears any earlier pending error so the check below reflects only this call.
    alGetError();
    alListenerf(AL_GAIN, volume);
    return alGetError() == AL_NO_ERROR;
}

void MixingEngine::SetListenerPosition(const glm::vec3& position) {
    alListener3f(AL_POSITION, position.x, position.y, position.z);
}

glm::vec3 MixingEngine::GetListenerPosition() const {
    glm::vec3 position(0.0f);
    alGetListener3f(AL_POSITION, &position.x, &position.y, &position.z);
    return position;
}

u32 MixingEngine::GetSourceLimit() const {
    if (!m_device) return 0;
    ALCint mono = 0;
    ALCint stereo = 0;
    alcGetIntegerv(m_device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(m_device, ALC_STEREO_SOURCES, 1, &stereo);
    // If the device grants what Init asked, this is 2048 + 64 = 2112.
    return static_cast<u32>(std::max(mono, 0) + std::max(stereo, 0));
}

void MixingEngine::BeginBatch() {
    // Held until EndBatch.
    alDeferUpdatesSOFT();
}

void MixingEngine::EndBatch() {
    alProcessUpdatesSOFT();
}
