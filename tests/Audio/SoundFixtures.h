#pragma once
// Sound files made on the spot with libsndfile in a private temporary directory, and level
// measurements of what the mixing engine renders.
#include <string>
#include <vector>

#include "Audio/MixingEngine.h"
#include "Engine/Types.h"

// A temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

constexpr float TONE_AMPLITUDE = 0.5f;
// Root mean square of a sine of TONE_AMPLITUDE.
constexpr float TONE_RMS = 0.35355339f;

struct ToneSpec {
    float seconds = 1.0f;
    int channels = 1;
    float frequency = 1000.0f;
    int sample_rate = 48000;
    float silent_lead = 0.0f;  // seconds of silence before the tone
    int format = 0;            // libsndfile major and sub format; 0: 16-bit WAV
};

// Writes a sine tone of TONE_AMPLITUDE (the same in every channel). Returns the path.
std::string WriteTone(const TempDir& dir, const std::string& name, const ToneSpec& spec);

struct Levels {
    float left = 0.0f;
    float right = 0.0f;
    float Max() const { return left > right ? left : right; }
};

// Renders `settle_ms` (discarded, lets gain changes ramp in), then `ms`, and returns the RMS of each
// channel of the second part.
Levels MeasureLevels(MixingEngine& mixer, u32 ms = 40, u32 settle_ms = 20);
// Renders `ms` and throws it away.
void RenderMs(MixingEngine& mixer, u32 ms);
