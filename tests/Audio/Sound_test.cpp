// The sound layer on a real OpenAL Soft loopback engine, measured on what it renders.
#include "Audio/Sound.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Audio/MixingEngine.h"
#include "Audio/SoundFixtures.h"
#include "Engine/Log.h"
#include "support/FifoGuard.h"

namespace {

// A centred mono source reaches each stereo channel at this share of its level.
constexpr float CENTRE_SHARE = 0.596f;
constexpr float CENTRED_TONE = TONE_RMS * CENTRE_SHARE;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mixer.Init()); }

    // Advances the clock in frame-sized steps with the pump in between, as the game does.
    void Play(Sound& sound, u32 ms, u32 step_ms = 50) {
        for (u32 t = 0; t < ms; t += step_ms) {
            RenderMs(mixer, step_ms);
            sound.Update();
        }
    }

    MixingEngine mixer;
    TempDir dir;
};

TEST_F(SoundTest, FadesFollowTheEngineClock) {
    const std::string path = WriteTone(dir, "tone.wav", {.seconds = 1.0f});
    struct Case {
        const char* name;
        std::function<void(Sound&)> begin;
        u32 after_ms;
        float level;  // share of the unfaded level
        bool playing;
    };
    const std::vector<Case> cases = {
        {"fade in, start", [](Sound& s) { s.Fade(0.0f, 1.0f, 500); }, 0, 0.0f, true},
        {"fade in, half way", [](Sound& s) { s.Fade(0.0f, 1.0f, 500); }, 250, 0.5f, true},
        {"fade in, done", [](Sound& s) { s.Fade(0.0f, 1.0f, 500); }, 600, 1.0f, true},
        {"fade out, half way", [](Sound& s) { s.StopWithFade(500); }, 250, 0.5f, true},
        {"fade out, stopped", [](Sound& s) { s.StopWithFade(500); }, 510, 0.0f, false},
        {"fade out cancelled", [](Sound& s) { s.StopWithFade(500); s.CancelScheduledStop(); }, 600, 0.0f, true},
        {"volume and fade multiply", [](Sound& s) { s.SetVolume(0.5f); s.Fade(0.0f, 1.0f, 500); }, 250, 0.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound sound;
        ASSERT_TRUE(sound.LoadDecoded(mixer, path.c_str()));
        sound.SetLooping(true);
        sound.Start();
        c.begin(sound);
        RenderMs(mixer, c.after_ms);
        sound.Update();
        EXPECT_NEAR(MeasureLevels(mixer, 20, 10).left, c.level * CENTRED_TONE, 0.03f * CENTRED_TONE);
        EXPECT_EQ(sound.IsPlaying(), c.playing);
    }
}

TEST_F(SoundTest, AStreamReportsItsEndAfterItsLength) {
    const std::string path = WriteTone(dir, "track.wav", {.seconds = 2.0f, .channels = 2});
    Sound track;
    ASSERT_TRUE(track.LoadStream(mixer, path.c_str()));
    track.Start();
    u32 ended_at = 0;
    for (u32 t = 50; t <= 4000 && !ended_at; t += 50) {
        RenderMs(mixer, 50);
        track.Update();
        if (t == 1000) {
            EXPECT_GT(MeasureLevels(mixer, 10, 0).Max(), 0.5f * TONE_RMS) << "plays in the middle";
        }
        if (track.AtEnd()) {
            ended_at = t;
        } else {
            EXPECT_TRUE(track.IsPlaying()) << t << " ms";
        }
    }
    EXPECT_GE(ended_at, 2000u);
    EXPECT_LE(ended_at, 2150u);
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_LT(MeasureLevels(mixer).Max(), 1e-4f);
}

TEST_F(SoundTest, AStarvedStreamIsNotAtItsEndAndCarriesOn) {
    const std::string path = WriteTone(dir, "track.wav", {.seconds = 3.0f});
    Sound track;
    ASSERT_TRUE(track.LoadStream(mixer, path.c_str()));
    track.Start();
    RenderMs(mixer, 1400);  // far more than is queued, with nobody refilling
    EXPECT_LT(MeasureLevels(mixer, 50, 0).left, 1e-4f) << "ran dry";
    track.Update();
    EXPECT_TRUE(track.IsPlaying());
    EXPECT_FALSE(track.AtEnd());
    EXPECT_NEAR(MeasureLevels(mixer, 50, 0).left, CENTRED_TONE, 0.05f * CENTRED_TONE) << "resumed";
    u32 ended_at = 0;
    for (u32 t = 1550; t <= 6000 && !ended_at; t += 50) {
        RenderMs(mixer, 50);
        track.Update();
        if (track.AtEnd()) ended_at = t;
    }
    // Three seconds of sound after half a second of silence.
    EXPECT_GE(ended_at, 3450u);
    EXPECT_LE(ended_at, 3650u);
}

TEST_F(SoundTest, ALoopingStreamNeverEnds) {
    const std::string path = WriteTone(dir, "wind.wav", {.seconds = 0.3f, .sample_rate = 44100});
    Sound ambience;
    ASSERT_TRUE(ambience.LoadStream(mixer, path.c_str()));
    ambience.SetLooping(true);
    ambience.Start();
    for (u32 t = 0; t < 3000; t += 50) {
        const Levels levels = MeasureLevels(mixer, 50, 0);
        ambience.Update();
        ASSERT_GT(levels.left, 0.9f * CENTRED_TONE) << t << " ms";
        ASSERT_TRUE(ambience.IsPlaying()) << t << " ms";
        ASSERT_FALSE(ambience.AtEnd()) << t << " ms";
    }
}

TEST_F(SoundTest, StartStopAndSeekKeepOrResetThePosition) {
    // One second of silence, then a second of tone: the level tells where the cursor is.
    const std::string path = WriteTone(dir, "late.wav", {.seconds = 2.0f, .silent_lead = 1.0f});
    struct Case {
        const char* name;
        bool stream;
        std::function<void(Sound&)> then;
        bool tone_expected;
    };
    const std::vector<Case> cases = {
        {"stream, start again while playing", true, [](Sound& s) { s.Start(); }, true},
        {"stream, stop and start", true, [](Sound& s) { s.Stop(); s.Start(); }, true},
        {"stream, seek while playing", true, [](Sound& s) { s.SeekToStart(); }, false},
        {"stream, stop, seek, start", true, [](Sound& s) { s.Stop(); s.SeekToStart(); s.Start(); }, false},
        {"effect, start again while playing", false, [](Sound& s) { s.Start(); }, true},
        {"effect, stop and start", false, [](Sound& s) { s.Stop(); s.Start(); }, true},
        {"effect, seek while playing", false, [](Sound& s) { s.SeekToStart(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sound sound;
        ASSERT_TRUE(c.stream ? sound.LoadStream(mixer, path.c_str()) : sound.LoadDecoded(mixer, path.c_str()));
        sound.Start();
        Play(sound, 1500);
        ASSERT_GT(MeasureLevels(mixer, 20, 0).left, 0.9f * CENTRED_TONE);
        c.then(sound);
        sound.Update();
        const float level = MeasureLevels(mixer, 20, 0).left;
        if (c.tone_expected) {
            EXPECT_GT(level, 0.9f * CENTRED_TONE);
        } else {
            EXPECT_LT(level, 0.01f * CENTRED_TONE);
        }
        EXPECT_TRUE(sound.IsPlaying());
    }
}

TEST_F(SoundTest, AFinishedStreamPlaysAgainAfterASeek) {
    const std::string path = WriteTone(dir, "short.wav", {.seconds = 0.5f});
    Sound track;
    ASSERT_TRUE(track.LoadStream(mixer, path.c_str()));
    track.Start();
    Play(track, 800);
    ASSERT_TRUE(track.AtEnd());
    track.Start();
    EXPECT_FALSE(track.IsPlaying()) << "nothing left to play";
    track.SeekToStart();
    EXPECT_FALSE(track.AtEnd());
    track.Start();
    EXPECT_TRUE(track.IsPlaying());
    EXPECT_NEAR(MeasureLevels(mixer, 20, 0).left, CENTRED_TONE, 0.05f * CENTRED_TONE);
}

TEST_F(SoundTest, EveryShippedFormatDecodesAndStreams) {
    struct Case {
        const char* name;
        int format;
    };
    const std::vector<Case> cases = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTone(dir, c.name, {.seconds = 2.0f, .sample_rate = 44100, .format = c.format});
        for (bool stream : {false, true}) {
            Sound sound;
            ASSERT_TRUE(stream ? sound.LoadStream(mixer, path.c_str()) : sound.LoadDecoded(mixer, path.c_str()));
            sound.Start();
            Play(sound, 500);
            EXPECT_NEAR(MeasureLevels(mixer, 100, 0).left, CENTRED_TONE, 0.05f * CENTRED_TONE) << (stream ? "streamed" : "decoded");
        }
    }
}

TEST_F(SoundTest, FilesThatCannotBePlayedDoNotLoad) {
    const std::string empty = WriteTone(dir, "empty.wav", {.seconds = 0.0f});
    const std::string text = dir.File("notes.wav");
    std::ofstream(text) << "not a sound";
    for (const std::string& path : {dir.File("missing.wav"), empty, text}) {
        Sound decoded;
        Sound streamed;
        EXPECT_FALSE(decoded.LoadDecoded(mixer, path.c_str())) << path;
        EXPECT_FALSE(streamed.LoadStream(mixer, path.c_str())) << path;
        EXPECT_FALSE(decoded.IsLoaded());
    }
    Sound stream;
    ASSERT_TRUE(stream.LoadStream(mixer, WriteTone(dir, "track.wav", {}).c_str()));
    Sound copy;
    EXPECT_FALSE(copy.LoadCopy(stream)) << "a stream has no decoded data to share";
}

void PutLE(std::string& out, u32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV file claiming `rate` and `channels`, whose data chunk holds `seconds` of sound. The data
// is a hole in the file (silence that takes no room on disk), so an hour costs nothing to make.
std::string WriteWav(const TempDir& dir, const std::string& name, u32 rate, u32 channels, double seconds) {
    const u64 data_bytes = static_cast<u64>(seconds * rate) * channels * 2;
    std::string header = "RIFF";
    PutLE(header, static_cast<u32>(std::min<u64>(36 + data_bytes, 0xFFFFFFFFu)), 4);
    header += "WAVEfmt ";
    PutLE(header, 16, 4);
    PutLE(header, 1, 2);  // PCM
    PutLE(header, channels, 2);
    PutLE(header, rate, 4);
    PutLE(header, rate * channels * 2, 4);
    PutLE(header, channels * 2, 2);
    PutLE(header, 16, 2);
    header += "data";
    PutLE(header, static_cast<u32>(std::min<u64>(data_bytes, 0xFFFFFFFFu - 36)), 4);
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << header;
    std::filesystem::resize_file(path, header.size() + data_bytes);
    return path;
}

// Headers size the buffers, and an effect is decoded whole: what a header claims, and what an effect
// decodes to, are bounded before they can ask for gigabytes (a 2 GHz rate asked for 4 GiB of one
// stream's buffers, two hours of effect for 1.4 GB).
TEST_F(SoundTest, FilesThatAskForTooMuchAreRefused) {
    struct Case {
        const char* name;
        u32 rate, channels;
        double seconds;
        bool stream_refused;  // an effect's length binds only the decoded sound
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"rate_400MHz.wav", 400000000, 1, 0.000001, true, "sample rate 400000000 Hz, must be between 1 and 384000 Hz"},
        {"rate_2GHz.wav", 2000000000, 1, 0.0000001, true, "sample rate 2000000000 Hz, must be between 1 and 384000 Hz"},
        {"channels_16.wav", 48000, 16, 0.01, true, "16 channels, must be between 1 and 8"},
        {"two_hours.wav", 8000, 1, 7200.0, false, "an effect may last at most 60 seconds"},
        {"a_minute_and_a_bit.wav", 48000, 2, 60.1, false, "an effect may last at most 60 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteWav(dir, c.name, c.rate, c.channels, c.seconds);
        for (bool stream : {false, true}) {
            LogCapture log;
            Sound sound;
            const bool loaded = stream ? sound.LoadStream(mixer, path.c_str()) : sound.LoadDecoded(mixer, path.c_str());
            const bool refused = !stream || c.stream_refused;
            EXPECT_EQ(loaded, !refused) << (stream ? "streamed" : "decoded");
            EXPECT_EQ(log.Text(), refused ? "AUDIO ERROR: Sound " + path + ": " + c.reason + "\n" : "");
        }
    }
    // Within the bounds: the longest effect, the most channels, the highest rate.
    for (const auto& [rate, channels, seconds] : {std::tuple{8000u, 1u, 59.9}, std::tuple{384000u, 8u, 0.05}}) {
        const std::string path = WriteWav(dir, "fits.wav", rate, channels, seconds);
        Sound decoded, streamed;
        EXPECT_TRUE(decoded.LoadDecoded(mixer, path.c_str())) << rate;
        EXPECT_TRUE(streamed.LoadStream(mixer, path.c_str())) << rate;
    }
}

// A named pipe where a sound should be: refused at once rather than waited on for ever.
TEST_F(SoundTest, APipeIsNoSoundAndIsNotWaitedOn) {
    const std::string pipe = dir.File("pipe.wav");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (bool stream : {false, true}) {
        LogCapture log;
        Sound sound;
        bool loaded = true;
        EXPECT_TRUE(EndsWithoutWaitingOn({pipe}, [&] {
            loaded = stream ? sound.LoadStream(mixer, pipe.c_str()) : sound.LoadDecoded(mixer, pipe.c_str());
        }));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(log.Text(), "AUDIO ERROR: Sound " + pipe + ": Not a regular file (a FIFO)\n");
    }
}

}  // namespace
