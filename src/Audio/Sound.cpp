// Sound: loading (decoded, streamed, copies), playback state, the per-frame pump.
//
// Index
//   - File reading helpers (channel conversion, reading through to the end)
//   - Shared decoded buffer and stream state
//   - Loading and destruction
//   - Parameters and playback
//   - Streaming and the per-frame pump
#include "Audio/Sound.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Audio/MixingEngine.h"
#include "Engine/Log.h"
#include "Engine/RegularFile.h"

// ---------------------------------------------------------------------------------------------
// File reading helpers
// ---------------------------------------------------------------------------------------------

namespace {

// Converts interleaved frames to `out_channels` (1 or 2): mono is the mean of every channel, stereo
// keeps the first two.
void ConvertChannels(const float* in, u32 frames, int in_channels, int out_channels, float* out) {
    if (in_channels == out_channels) {
        std::copy(in, in + static_cast<size_t>(frames) * static_cast<size_t>(in_channels), out);
        return;
    }
    for (u32 f = 0; f < frames; ++f) {
        const float* frame = in + static_cast<size_t>(f) * static_cast<size_t>(in_channels);
        if (out_channels == 1) {
            float sum = 0.0f;
            for (int c = 0; c < in_channels; ++c) sum += frame[c];
            out[f] = sum / static_cast<float>(in_channels);
        } else {
            out[2 * f] = frame[0];
            out[2 * f + 1] = frame[1];
        }
    }
}

void LogSoundRefusal(const char* path, const std::string& reason) {
    Log("AUDIO ERROR: Sound %s: %s\n", path, reason.c_str());
}

ALenum FloatFormat(int channels) {
    return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
}

}  // namespace

// Named rather than anonymous: a stream keeps its file as a member.
namespace sound_file {

// A sound file open for reading through its own descriptor, which libsndfile is not asked to close, so
// the descriptor is closed exactly once whatever happens to the open.
struct SoundFile {
    int fd = -1;
    SNDFILE* file = nullptr;
    SF_INFO info{};

    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile() {
        if (file) sf_close(file);
        if (fd >= 0) ::close(fd);
    }
};

// Opens `path` when it is a regular file whose header stays within the bounds of Sound; false after
// logging the reason otherwise.
bool OpenFile(const char* path, SoundFile& out) {
    if (auto reason = OpenRegularFile(path, out.fd)) {
        LogSoundRefusal(path, *reason);
        return false;
    }
    out.info = SF_INFO{};
    out.file = sf_open_fd(out.fd, SFM_READ, &out.info, SF_FALSE);
    if (!out.file) {
        LogSoundRefusal(path, sf_strerror(nullptr));
        return false;
    }
    const SF_INFO& info = out.info;
    if (info.samplerate < 1 || info.samplerate > Sound::MAX_SAMPLE_RATE) {
        LogSoundRefusal(path, "sample rate " + std::to_string(info.samplerate) + " Hz, must be between 1 and " +
                             std::to_string(Sound::MAX_SAMPLE_RATE) + " Hz");
        return false;
    }
    if (info.channels < 1 || info.channels > Sound::MAX_CHANNELS) {
        LogSoundRefusal(path, std::to_string(info.channels) + " channels, must be between 1 and " +
                             std::to_string(Sound::MAX_CHANNELS));
        return false;
    }
    return true;
}

}  // namespace sound_file

// ---------------------------------------------------------------------------------------------
// Shared decoded buffer and stream state
// ---------------------------------------------------------------------------------------------

// Deleted with the last sound that plays it, after that sound has deleted its source.
struct Sound::DecodedBuffer {
    ALuint id = 0;
    ~DecodedBuffer() {
        if (id) alDeleteBuffers(1, &id);
    }
};

struct Sound::Stream {
    static constexpr int BUFFER_COUNT = 4;  // about a second queued ahead

    sound_file::SoundFile source;
    int out_channels = 1;
    u32 frames_per_buffer = 0;  // a quarter of a second
    ALuint buffers[BUFFER_COUNT] = {};
    std::vector<ALuint> free_buffers;
    bool exhausted = false;  // the file has nothing more to give until the next seek
    std::vector<float> read_scratch;
    std::vector<float> out_scratch;

    ~Stream() { alDeleteBuffers(BUFFER_COUNT, buffers); }

    // Reads up to frames_per_buffer frames into out_scratch, wrapping to the start when looping.
    // MP3 frame counts can be too high, so the file is read until it gives nothing rather than trusted.
    u32 Read(bool looping) {
        u32 got = 0;
        bool read_since_seek = true;
        while (got < frames_per_buffer && !exhausted) {
            float* at = read_scratch.data() + static_cast<size_t>(got) * static_cast<size_t>(source.info.channels);
            const sf_count_t n = sf_readf_float(source.file, at, frames_per_buffer - got);
            if (n > 0) {
                got += static_cast<u32>(n);
                read_since_seek = true;
            } else if (looping && read_since_seek && sf_seek(source.file, 0, SEEK_SET) == 0) {
                read_since_seek = false;
            } else {
                exhausted = true;
            }
        }
        ConvertChannels(read_scratch.data(), got, source.info.channels, out_channels, out_scratch.data());
        return got;
    }
};

// ---------------------------------------------------------------------------------------------
// Loading and destruction
// ---------------------------------------------------------------------------------------------

Sound::Sound() = default;

Sound::~Sound() {
    if (m_source) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        alDeleteSources(1, &m_source);
    }
    // m_stream and m_buffer go after the source that used their buffers.
}

bool Sound::CreateSource() {
    alGetError();
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = 0;
        return false;
    }
    return true;
}

bool Sound::LoadDecoded(MixingEngine& engine, const char* path) {
    std::vector<float> mono;
    int samplerate = 0;
    {
        sound_file::SoundFile source;
        if (!sound_file::OpenFile(path, source)) return false;
        const SF_INFO& info = source.info;
        samplerate = info.samplerate;
        // The header's frame count may be too high (some MP3 encoders) or absent, so the limit is
        // applied to what actually decodes.
        const size_t limit = static_cast<size_t>(MAX_EFFECT_SECONDS) * static_cast<size_t>(info.samplerate);
        // OpenAL positions only mono buffers, so effects are mixed down to one channel.
        std::vector<float> chunk(4096 * static_cast<size_t>(info.channels));
        for (;;) {
            const sf_count_t n = sf_readf_float(source.file, chunk.data(), 4096);
            if (n <= 0) break;
            const size_t at = mono.size();
            if (at + static_cast<size_t>(n) > limit) {
                LogSoundRefusal(path, "an effect may last at most " + std::to_string(MAX_EFFECT_SECONDS) + " seconds");
                return false;
            }
            mono.resize(at + static_cast<size_t>(n));
            ConvertChannels(chunk.data(), static_cast<u32>(n), info.channels, 1, mono.data() + at);
        }
    }
    if (mono.empty()) {
        LogSoundRefusal(path, "no samples");
        return false;
    }

    auto buffer = std::make_shared<DecodedBuffer>();
    alGetError();
    alGenBuffers(1, &buffer->id);
    if (alGetError() != AL_NO_ERROR) {
        buffer->id = 0;
        return false;
    }
    alBufferData(buffer->id, AL_FORMAT_MONO_FLOAT32, mono.data(), static_cast<ALsizei>(mono.size() * sizeof(float)),
                 samplerate);
    if (alGetError() != AL_NO_ERROR || !CreateSource()) return false;
    m_engine = &engine;
    m_buffer = std::move(buffer);
    m_positional = true;
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer->id));
    return true;
}

bool Sound::LoadStream(MixingEngine& engine, const char* path) {
    auto stream = std::make_unique<Stream>();
    if (!sound_file::OpenFile(path, stream->source)) return false;
    if (stream->source.info.frames == 0) {
        LogSoundRefusal(path, "no samples");
        return false;
    }
    alGetError();
    alGenBuffers(Stream::BUFFER_COUNT, stream->buffers);
    if (alGetError() != AL_NO_ERROR) {
        std::fill(std::begin(stream->buffers), std::end(stream->buffers), 0u);
        return false;
    }
    if (!CreateSource()) return false;
    stream->out_channels = stream->source.info.channels == 1 ? 1 : 2;
    stream->frames_per_buffer = static_cast<u32>(std::max(1, stream->source.info.samplerate / 4));
    stream->read_scratch.resize(static_cast<size_t>(stream->frames_per_buffer) * stream->source.info.channels);
    stream->out_scratch.resize(static_cast<size_t>(stream->frames_per_buffer) * stream->out_channels);
    stream->free_buffers.assign(std::begin(stream->buffers), std::end(stream->buffers));
    m_engine = &engine;
    m_stream = std::move(stream);
    m_positional = false;
    // Music sits on the listener: no position, no attenuation.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
    return true;
}

bool Sound::LoadCopy(const Sound& source) {
    if (!source.m_buffer || !CreateSource()) return false;
    m_engine = source.m_engine;
    m_buffer = source.m_buffer;
    m_positional = true;
    alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer->id));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Parameters and playback
// ---------------------------------------------------------------------------------------------

void Sound::SetLooping(bool looping) {
    m_looping = looping;
    // A stream loops by rewinding its file; OpenAL looping would replay the queued buffers.
    if (m_source && !m_stream) alSourcei(m_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void Sound::SetLinearAttenuation(float min_distance, float max_distance, float rolloff) {
    if (!m_source || !m_positional) return;
    alSourcei(m_source, AL_DISTANCE_MODEL, AL_LINEAR_DISTANCE_CLAMPED);
    alSourcef(m_source, AL_REFERENCE_DISTANCE, min_distance);
    alSourcef(m_source, AL_MAX_DISTANCE, max_distance);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, rolloff);
}

void Sound::SetPosition(const glm::vec3& position) {
    if (m_source && m_positional) alSource3f(m_source, AL_POSITION, position.x, position.y, position.z);
}

void Sound::SetVolume(float volume) {
    m_volume = volume;
    ApplyGain();
}

void Sound::Start() {
    if (!m_source || m_playing) return;
    if (m_stream) {
        UnqueueProcessed();
        QueueStreamData();
        ALint queued = 0;
        alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        if (queued == 0) {
            m_at_end = true;
            return;
        }
    }
    m_at_end = false;
    m_playing = true;
    ApplyGain();
    alSourcePlay(m_source);
}

void Sound::Stop() {
    if (!m_source || !m_playing) return;
    alSourcePause(m_source);
    m_playing = false;
}

void Sound::StopWithFade(u64 ms) {
    if (!m_engine) return;
    Fade(FadeLevel(m_engine->GetTimeFrames()), 0.0f, ms);
    m_stop_at = m_engine->GetTimeFrames() + MixingEngine::MsToFrames(ms);
}

void Sound::Fade(float from, float to, u64 ms) {
    if (!m_engine) return;
    m_fade_from = from;
    m_fade_to = to;
    m_fade_start = m_engine->GetTimeFrames();
    m_fade_frames = MixingEngine::MsToFrames(ms);
    ApplyGain();
}

void Sound::SeekToStart() {
    if (!m_source) return;
    m_at_end = false;
    if (m_stream) {
        // Rewind (not stop): a rewound source counts no buffer as played, so the fresh queue survives.
        alSourceRewind(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_stream->free_buffers.assign(std::begin(m_stream->buffers), std::end(m_stream->buffers));
        m_stream->exhausted = sf_seek(m_stream->source.file, 0, SEEK_SET) != 0;
        QueueStreamData();
        if (m_playing) alSourcePlay(m_source);
        return;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED)
        alSourcei(m_source, AL_SAMPLE_OFFSET, 0);
    else
        alSourceRewind(m_source);
}

float Sound::FadeLevel(u64 now) const {
    if (m_fade_frames == 0) return m_fade_to;
    const u64 elapsed = now > m_fade_start ? now - m_fade_start : 0;
    if (elapsed >= m_fade_frames) return m_fade_to;
    const float t = static_cast<float>(elapsed) / static_cast<float>(m_fade_frames);
    return m_fade_from + (m_fade_to - m_fade_from) * t;
}

void Sound::ApplyGain() {
    if (!m_source || !m_engine) return;
    const float gain = std::max(0.0f, m_volume * FadeLevel(m_engine->GetTimeFrames()));
    if (gain == m_applied_gain) return;
    alSourcef(m_source, AL_GAIN, gain);
    m_applied_gain = gain;
}

// ---------------------------------------------------------------------------------------------
// Streaming and the per-frame pump
// ---------------------------------------------------------------------------------------------

void Sound::UnqueueProcessed() {
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_stream->free_buffers.push_back(buffer);
    }
}

void Sound::QueueStreamData() {
    Stream& stream = *m_stream;
    while (!stream.free_buffers.empty() && !stream.exhausted) {
        const u32 frames = stream.Read(m_looping);
        if (frames == 0) break;
        const ALuint buffer = stream.free_buffers.back();
        stream.free_buffers.pop_back();
        alBufferData(buffer, FloatFormat(stream.out_channels), stream.out_scratch.data(),
                     static_cast<ALsizei>(static_cast<size_t>(frames) * stream.out_channels * sizeof(float)),
                     stream.source.info.samplerate);
        alSourceQueueBuffers(m_source, 1, &buffer);
    }
}

void Sound::ServiceStream() {
    // Only a playing stream consumes its file: a stopped source would report its fresh queue as played.
    if (!m_playing) return;
    UnqueueProcessed();
    QueueStreamData();
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return;
    ALint queued = 0;
    alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        alSourcePlay(m_source);  // ran dry between two updates: carry on from where the file is
    } else {
        m_playing = false;
        m_at_end = true;
    }
}

void Sound::Update() {
    if (!m_source || !m_engine) return;
    if (m_playing && m_engine->GetTimeFrames() >= m_stop_at) Stop();
    ApplyGain();
    if (m_stream) {
        ServiceStream();
    } else if (m_playing && !m_looping) {
        ALint state = AL_PLAYING;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            m_playing = false;
            m_at_end = true;
        }
    }
}
