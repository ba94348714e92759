/*
 * Test helpers: a temporary directory removed with its contents, sine tone WAV files written into
 * it with libsndfile, and renders of the mixing engine that are either discarded or reduced to a
 * per-channel RMS. MeasureLevels first renders a settle period and discards it, so gain changes
 * made just before the call are fully applied before the measured part.
 */
#include "Audio/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-audio-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so `pattern` then holds the created directory's name.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps removal failures from throwing in a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string WriteTone(const TempDir& dir, const std::string& name, const ToneSpec& spec) {
    const std::string path = dir.File(name);
    SF_INFO info{};
    info.samplerate = spec.sample_rate;
    info.channels = spec.channels;
    // A format of 0 selects 16-bit PCM WAV.
    info.format = spec.format ? spec.format : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    // When opening fails, the failure is already recorded and the path is still returned, so the
    // caller's load fails on a missing file.
    if (!file) return path;
    // With a 0.5 s lead at 48000 Hz, frames 0 to 23999 stay at the vector's zeros and the sine
    // starts at phase 0 on frame 24000.
    const auto lead = static_cast<sf_count_t>(spec.silent_lead * static_cast<float>(spec.sample_rate));
    const auto frames = static_cast<sf_count_t>(spec.seconds * static_cast<float>(spec.sample_rate));
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(spec.channels));
    for (sf_count_t f = lead; f < frames; ++f) {
        const double t = static_cast<double>(f - lead) / spec.sample_rate;
        const float v = TONE_AMPLITUDE * static_cast<float>(std::sin(2.0 * std::numbers::pi * spec.frequency * t));
        // Samples are interleaved, with the same value in every channel of a frame.
        for (int c = 0; c < spec.channels; ++c) samples[static_cast<size_t>(f * spec.channels + c)] = v;
    }
    EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
    return path;
}

void RenderMs(MixingEngine& mixer, u32 ms) {
    const u32 frames = static_cast<u32>(MixingEngine::MsToFrames(ms));
    std::vector<float> scratch(static_cast<size_t>(frames) * MixingEngine::CHANNELS);
    // With zero frames, nothing is rendered.
    if (frames) mixer.Render(scratch.data(), frames);
}

Levels MeasureLevels(MixingEngine& mixer, u32 ms, u32 settle_ms) {
    RenderMs(mixer, settle_ms);
    const u32 frames = static_cast<u32>(MixingEngine::MsToFrames(ms));
    std::vector<float> out(static_cast<size_t>(frames) * MixingEngine::CHANNELS);
    mixer.Render(out.data(), frames);
    // Sums of squares are kept in double; for a sine of amplitude 0.5 the result is 0.5 / √2 ≈
    // 0.354, which is TONE_RMS.
    double left = 0.0, right = 0.0;
    for (u32 f = 0; f < frames; ++f) {
        // The output is interleaved, so even indexes are the left channel and odd ones the right.
        left += static_cast<double>(out[2 * f]) * out[2 * f];
        right += static_cast<double>(out[2 * f + 1]) * out[2 * f + 1];
    }
    return {static_cast<float>(std::sqrt(left / frames)), static_cast<float>(std::sqrt(right / frames))};
}
