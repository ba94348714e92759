// The sound service without an SDL device, and once with SDL's dummy device. Without a device Update
// renders only what the engine clock lags behind wall time; the tests render far faster than that, so
// what is heard is what they render.
#include "Audio/Audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Audio/SoundFixtures.h"
#include "Engine/Log.h"
#include "support/PlaylistOf.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The three floats fill the command's vector: a position for SET_POSITION, while the tests put a
// volume in x for SET_VOLUME, so the command's meaning of the vector depends on its kind.
SoundCommand Cmd(u32 kind, u32 id, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    return SoundCommand{kind, id, {x, y, z}};
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);  // no device: the engine must carry on by itself
        // With the audio subsystem shut, Init reports failure but must still create the mixer,
        // which these tests then render by hand.
        EXPECT_FALSE(audio.Init());
        ASSERT_NE(audio.GetMixer(), nullptr);
        mixer = audio.GetMixer();
    }

    // Level of the right channel as a share of the tone's, for a source on the listener's right.
    float RightGain() { return MeasureLevels(*mixer).right / TONE_RMS; }

    // Renders and runs Update in frame-sized steps until `done` or `limit_ms`; returns the engine time taken.
    u64 RunUntil(const std::function<bool()>& done, u32 limit_ms, u32 step_ms = 50) {
        // Limits and results are in engine time, which advances only as frames are rendered, so a
        // wait of 1200 ms costs no wall time; the loop stops on a whole step, so the result can
        // pass `limit_ms` or the moment `done` turned true by up to `step_ms`.
        const u64 start = mixer->GetTimeMs();
        while (mixer->GetTimeMs() - start < limit_ms && !done()) {
            // Render comes before Update so that Update sees the engine clock already moved and
            // can react to what ended in that step.
            RenderMs(*mixer, step_ms);
            audio.Update();
        }
        return mixer->GetTimeMs() - start;
    }

    // Holds every engine log line for the test; Clear empties it so a check can compare the exact
    // text of one operation.
    LogCapture log;
    TempDir dir;
    // Declared after the directory, so it is destroyed before the directory and its files are
    // removed.
    Audio audio;
    // Borrowed from `audio` in SetUp; it is no longer valid once Shutdown has run.
    MixingEngine* mixer = nullptr;
};

TEST_F(AudioTest, WithoutADeviceTheEngineRunsSilentlyOnWallTime) {
    EXPECT_TRUE(log.Contains("AUDIO INFO: Available audio devices:\n"));
    EXPECT_TRUE(log.Contains("AUDIO ERROR: Failed to open SDL audio device: "));
    EXPECT_FALSE(audio.HasDevice());
    const auto first = audio.LoadMusicTrack(WriteTone(dir, "a.wav", {.seconds = 0.3f}).c_str());
    const auto second = audio.LoadMusicTrack(WriteTone(dir, "b.wav", {.seconds = 0.3f}).c_str());
    ASSERT_TRUE(first && second);
    audio.UpdatePlaylist(PlaylistOf({*first, *second}));
    audio.StartPlaylist();
    // Nobody renders but Update: the tracks still play through and the playlist moves on.
    const auto start = std::chrono::steady_clock::now();
    // With no device, only wall time passing between Update calls moves the engine clock, so each
    // round sleeps; five seconds bound the wait if the playlist never advances.
    while (audio.GetFSM().GetContext().playlist.m_current == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.Update();
    }
    EXPECT_EQ(audio.GetFSM().GetContext().playlist.m_current, 1u);
    // The first track lasts 0.3 s, so the cursor cannot move to 1 before the engine has run at
    // least 300 ms.
    EXPECT_GE(mixer->GetTimeMs(), 300u);
}

// Music, ambience and effect loads share one id space, and a copy takes the next id too.
TEST_F(AudioTest, LoadsHandOutIdsAndReuseFreedOnes) {
    const std::string tone = WriteTone(dir, "tone.wav", {});
    EXPECT_EQ(audio.LoadMusicTrack(tone.c_str()), 0u);
    EXPECT_EQ(audio.LoadAmbienceSound(tone.c_str()), 1u);
    EXPECT_EQ(audio.LoadSound(tone.c_str()), 2u);
    EXPECT_EQ(audio.CopySound(2), 3u);
    EXPECT_EQ(audio.GetSoundCount(), 4u);
    audio.FreeSound(1);
    audio.FreeSound(0);
    EXPECT_EQ(audio.GetSoundCount(), 2u);
    // Freed ids come back before new ones: after 1 and 0 are freed, the next loads get 0 and 1,
    // and only then 4.
    EXPECT_EQ(audio.LoadSound(tone.c_str()), 0u);
    EXPECT_EQ(audio.LoadSound(tone.c_str()), 1u);
    EXPECT_EQ(audio.LoadSound(tone.c_str()), 4u);
}

TEST_F(AudioTest, AnAmbienceLoops) {
    const auto wind = audio.LoadAmbienceSound(WriteTone(dir, "wind.wav", {.seconds = 0.3f}).c_str());
    ASSERT_TRUE(wind);
    audio.StartAmbience(*wind);
    // 1200 ms of engine time is four times the 0.3 s sound, so it is heard at the end only if it
    // restarted.
    RunUntil([] { return false; }, 1200);
    EXPECT_EQ(audio.GetFSM().GetState(), StateTag::PLAYING_AMBIENCE);
    EXPECT_GT(MeasureLevels(*mixer).left, 0.25f * TONE_RMS) << "four times its length and still sounding";
}

// Each music and ambience operation posts its own event: what the machine does next tells them apart.
TEST_F(AudioTest, EventOperationsPostTheirEvents) {
    const auto track = audio.LoadMusicTrack(WriteTone(dir, "track.wav", {.seconds = 5.0f}).c_str());
    const auto wind = audio.LoadAmbienceSound(WriteTone(dir, "wind.wav", {.seconds = 5.0f}).c_str());
    ASSERT_TRUE(track && wind);
    struct Case {
        const char* name;
        std::function<void()> before;  // from STOPPED
        std::function<void()> operation;
        StateTag state;
        i32 ambience;
        float music_volume;
    };
    // The context keeps the ambience as a signed id, with -1 meaning none, so the expected values
    // are i32 too.
    const i32 amb = static_cast<i32>(*wind);
    // Volume 0.25 from the first case is never reset, so every later case expects it as well;
    // StopAmbience keeps the ambience id, while only RemoveAmbience sets it back to -1.
    const Case cases[] = {
        {"SetMusicVolume", [] {}, [&] { audio.SetMusicVolume(0.25f); }, StateTag::STOPPED, -1, 0.25f},
        {"StopTrack", [&] { audio.StartAmbience(*wind); audio.PlayTrack(*track); }, [&] { audio.StopTrack(); },
         StateTag::STOPPED, amb, 0.25f},
        {"StopAmbience", [&] { audio.StartAmbience(*wind); }, [&] { audio.StopAmbience(); }, StateTag::STOPPED, amb, 0.25f},
        {"RemoveAmbience", [&] { audio.StartAmbience(*wind); }, [&] { audio.RemoveAmbience(); }, StateTag::STOPPED, -1,
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must leave the machine STOPPED, because the next case's `before` starts from
        // there.
        ASSERT_EQ(audio.GetFSM().GetState(), StateTag::STOPPED);
        c.before();
        c.operation();
        EXPECT_EQ(audio.GetFSM().GetState(), c.state);
        EXPECT_EQ(audio.GetFSM().GetContext().ambience_id, c.ambience);
        EXPECT_EQ(audio.GetFSM().GetContext().music_volume, c.music_volume);
    }
}

TEST_F(AudioTest, FilesThatFailAreLoggedWithTheirPathAndLeaveTheCountUnchanged) {
    const std::string text = dir.File("notes.txt");
    // A file that exists but holds text, so it fails on format rather than on opening.
    std::ofstream(text) << "not a sound";
    using Loader = std::optional<u32> (Audio::*)(const char*);
    const std::vector<std::pair<const char*, Loader>> loaders = {
        {"music", &Audio::LoadMusicTrack}, {"ambience", &Audio::LoadAmbienceSound}, {"effect", &Audio::LoadSound}};
    // One sound is loaded first: the count staying at 1 and the last load getting id 1 show that
    // no failed load kept an id.
    ASSERT_TRUE(audio.LoadSound(WriteTone(dir, "tone.wav", {}).c_str()));
    for (const auto& [kind, load] : loaders) {
        const std::pair<std::string, const char*> failures[] = {{dir.File("missing.ogg"), "No such file or directory"},
                                                                 {text, "Format not recognised."}};
        for (const auto& [path, reason] : failures) {
            SCOPED_TRACE(std::string(kind) + " " + path);
            log.Clear();
            EXPECT_FALSE((audio.*load)(path.c_str()));
            // The whole log is compared, so each failure must write exactly these two lines, in
            // this order, naming the path.
            EXPECT_EQ(log.Text(), "AUDIO ERROR: Sound " + path + ": " + reason + "\n" +
                                      "AUDIO ERROR: Failed to initialize sound: " + path + "\n");
            EXPECT_EQ(audio.GetSoundCount(), 1u);
        }
    }
    EXPECT_EQ(audio.LoadSound(WriteTone(dir, "tone.wav", {}).c_str()), 1u) << "failed loads released their ids";
}

// Within 10 units the gain is 1, beyond 20 it is 0, and in between it is (20 - d) / 10, so 15
// units gives 0.5.
TEST_F(AudioTest, PositionalGainFallsLinearlyBetween10And20Units) {
    struct Case {
        int channels;
        float distance;
        float gain;
    };
    const std::vector<Case> cases = {
        {1, 5.0f, 1.0f}, {1, 15.0f, 0.5f}, {1, 25.0f, 0.0f},
        {2, 5.0f, 1.0f}, {2, 15.0f, 0.5f}, {2, 25.0f, 0.0f},  // stereo effects are mixed down and attenuated too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channel(s) at " + std::to_string(c.distance));
        // One file per channel count; the stereo file checks that a two-channel effect is still
        // placed and attenuated.
        const std::string path = WriteTone(dir, "effect" + std::to_string(c.channels) + ".wav", {.channels = c.channels});
        const auto id = audio.LoadSound(path.c_str());
        ASSERT_TRUE(id);
        // The source sits on +x, the listener's right, so all of its level should be in the right
        // channel.
        const std::vector<SoundCommand> commands = {Cmd(SoundCommand::PLAY, *id),
                                                    Cmd(SoundCommand::SET_POSITION, *id, c.distance, 0.0f, 0.0f)};
        audio.ProcessSoundCommands(commands);
        const Levels levels = MeasureLevels(*mixer);
        EXPECT_NEAR(levels.right / TONE_RMS, c.gain, 0.02f);
        EXPECT_LT(levels.left, 1e-3f) << "on the listener's right";
        // Freed so that it does not sound during the next case, whose load takes the freed id.
        audio.FreeSound(*id);
    }
}

TEST_F(AudioTest, MovingTheListenerChangesTheGain) {
    const auto id = audio.LoadSound(WriteTone(dir, "tone.wav", {}).c_str());
    ASSERT_TRUE(id);
    const std::vector<SoundCommand> commands = {Cmd(SoundCommand::PLAY, *id), Cmd(SoundCommand::SET_POSITION, *id, 15.0f)};
    audio.ProcessSoundCommands(commands);
    const std::vector<std::pair<glm::vec3, float>> cases = {
        {{0.0f, 0.0f, 0.0f}, 0.5f}, {{10.0f, 0.0f, 0.0f}, 1.0f}, {{-10.0f, 0.0f, 0.0f}, 0.0f}, {{3.0f, 0.0f, 0.0f}, 0.8f}};
    for (const auto& [listener, gain] : cases) {
        audio.SetListenerPosition(listener);
        EXPECT_EQ(audio.GetListenerPosition(), listener);
        EXPECT_NEAR(RightGain(), gain, 0.02f) << "listener at x " << listener.x;
    }
}

TEST_F(AudioTest, SoundCommandsApplyInOrderAndUnknownKindsAreSkipped) {
    const auto id = audio.LoadSound(WriteTone(dir, "tone.wav", {}).c_str());
    ASSERT_TRUE(id);
    struct Case {
        const char* name;
        std::vector<SoundCommand> commands;
        float gain;
    };
    const u32 s = *id;
    // The cases run in order on the same sound, so each starts from the state the one before left:
    // volume and position carry over, and after "stop" a fresh PLAY at x 15 with volume 1 gives
    // 0.5.
    const std::vector<Case> cases = {
        {"nothing", {}, 0.0f},
        {"play, move", {Cmd(SoundCommand::PLAY, s), Cmd(SoundCommand::SET_POSITION, s, 5.0f)}, 1.0f},
        {"quieter", {Cmd(SoundCommand::SET_VOLUME, s, 0.5f)}, 0.5f},
        {"unknown kind", {Cmd(7, s, 100.0f), Cmd(SoundCommand::SET_VOLUME, s, 1.0f)}, 1.0f},
        {"farther", {Cmd(SoundCommand::SET_POSITION, s, 15.0f)}, 0.5f},
        {"stop", {Cmd(SoundCommand::STOP, s)}, 0.0f},
        {"play again, loops", {Cmd(SoundCommand::PLAY, s)}, 0.5f},
    };
    for (const Case& c : cases) {
        audio.ProcessSoundCommands(c.commands);
        EXPECT_NEAR(RightGain(), c.gain, 0.02f) << c.name;
    }
    // The tone lasts one second, so 2.5 s later it is still heard only because PLAY loops it.
    RenderMs(*mixer, 2500);
    EXPECT_NEAR(RightGain(), 0.5f, 0.02f) << "a played sound loops";
}

TEST_F(AudioTest, PlayOnAPlayingSoundKeepsItsPosition) {
    // Half a second of silence then half a second of tone: a restart would fall back into the silence.
    const auto id = audio.LoadSound(WriteTone(dir, "late.wav", {.seconds = 1.0f, .silent_lead = 0.5f}).c_str());
    ASSERT_TRUE(id);
    const std::vector<SoundCommand> play = {Cmd(SoundCommand::PLAY, *id), Cmd(SoundCommand::SET_POSITION, *id, 5.0f)};
    audio.ProcessSoundCommands(play);
    // After 600 ms, plus the 20 ms settle and 40 ms measure, playback is in the tone half of the
    // file.
    RenderMs(*mixer, 600);
    ASSERT_NEAR(RightGain(), 1.0f, 0.02f);
    // If PLAY restarted the sound, the measurement would fall in the silent first half and give
    // about 0.
    audio.ProcessSoundCommands(play);
    EXPECT_NEAR(RightGain(), 1.0f, 0.02f);
}

TEST_F(AudioTest, ACopyPlaysOnAfterItsSourceIsFreed) {
    const auto source = audio.LoadSound(WriteTone(dir, "march.wav", {}).c_str());
    ASSERT_TRUE(source);
    const auto copy = audio.CopySound(*source);
    ASSERT_TRUE(copy);
    // After freeing the source only the copy is counted, and it must still play at full level at 5
    // units.
    audio.FreeSound(*source);
    EXPECT_EQ(audio.GetSoundCount(), 1u);
    const std::vector<SoundCommand> play = {Cmd(SoundCommand::PLAY, *copy), Cmd(SoundCommand::SET_POSITION, *copy, 5.0f)};
    audio.ProcessSoundCommands(play);
    EXPECT_NEAR(RightGain(), 1.0f, 0.02f);
}

TEST_F(AudioTest, ACopyOfAStreamFailsAndLeavesTheCountUnchanged) {
    const auto track = audio.LoadMusicTrack(WriteTone(dir, "track.wav", {}).c_str());
    ASSERT_TRUE(track);
    log.Clear();
    // A music track is a stream, and copying it fails with a log line and takes no id.
    EXPECT_FALSE(audio.CopySound(*track));
    EXPECT_EQ(log.Text(), "AUDIO ERROR: Could not copy sound\n");
    EXPECT_EQ(audio.GetSoundCount(), 1u);
}

TEST_F(AudioTest, MasterVolumeScalesEverySoundAndKeepsItsValueWhenRefused) {
    const auto effect = audio.LoadSound(WriteTone(dir, "effect.wav", {}).c_str());
    const auto track = audio.LoadMusicTrack(WriteTone(dir, "track.wav", {.seconds = 10.0f, .channels = 2}).c_str());
    ASSERT_TRUE(effect && track);
    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<void()> stop;
    };
    const std::vector<Case> cases = {
        {"effect",
         [&] {
             const std::vector<SoundCommand> play = {Cmd(SoundCommand::PLAY, *effect), Cmd(SoundCommand::SET_POSITION, *effect, 5.0f)};
             audio.ProcessSoundCommands(play);
         },
         [&] { audio.StopSound(*effect); }},
        {"music",
         [&] {
             audio.UpdatePlaylist(PlaylistOf({*track}));
             audio.StartPlaylist();
             RunUntil([] { return false; }, 600);  // past the fade-in
         },
         [&] { audio.StopPlaylist(); RunUntil([] { return false; }, 600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset at the start of each case, because the previous case left the master volume at
        // 0.5.
        audio.SetMasterVolume(1.0f);
        c.start();
        // The louder channel is used, since the music track is centred and the effect is on the
        // right; ratios against this level leave out music volume and fade.
        const float full = MeasureLevels(*mixer).Max();
        ASSERT_GT(full, 0.1f * TONE_RMS);
        audio.SetMasterVolume(0.5f);
        EXPECT_NEAR(MeasureLevels(*mixer).Max() / full, 0.5f, 0.02f);
        log.Clear();
        // A negative volume is refused and logged, and both the stored value and the heard level
        // stay at 0.5.
        audio.SetMasterVolume(-1.0f);
        EXPECT_EQ(log.Text(), "AUDIO ERROR: Could not set master volume\n");
        EXPECT_EQ(audio.GetMasterVolume(), 0.5f);
        EXPECT_NEAR(MeasureLevels(*mixer).Max() / full, 0.5f, 0.02f);
        c.stop();
        // After the stop, and for music after its fade-out time, the output must be silent.
        EXPECT_LT(MeasureLevels(*mixer).Max(), 1e-4f);
    }
}

TEST_F(AudioTest, AOneOffTrackEndsAfterItsLengthAndTheMusicStops) {
    const auto long_track = audio.LoadMusicTrack(WriteTone(dir, "long.wav", {.seconds = 10.0f}).c_str());
    const auto horn = audio.LoadMusicTrack(WriteTone(dir, "horn.wav", {.seconds = 1.0f}).c_str());
    ASSERT_TRUE(long_track && horn);
    // A long playlist is started first, so that the test shows the end of the one-off track stops
    // the music rather than returning to the playlist.
    audio.UpdatePlaylist(PlaylistOf({*long_track}));
    audio.StartPlaylist();
    audio.PlayTrack(*horn);
    ASSERT_EQ(audio.GetFSM().GetState(), StateTag::PLAYING_TRACK);
    const u64 took = RunUntil([&] { return audio.GetFSM().GetState() != StateTag::PLAYING_TRACK; }, 3000);
    EXPECT_EQ(audio.GetFSM().GetState(), StateTag::STOPPED);
    // The horn lasts one second, so the state may change only after 1000 ms; 1100 ms allows two 50
    // ms steps of detection.
    EXPECT_GE(took, 1000u);
    EXPECT_LE(took, 1100u);
}

TEST_F(AudioTest, StartingAgainDuringTheFadeOutKeepsTheTrack) {
    const auto first = audio.LoadMusicTrack(WriteTone(dir, "a.wav", {.seconds = 5.0f}).c_str());
    const auto second = audio.LoadMusicTrack(WriteTone(dir, "b.wav", {.seconds = 5.0f}).c_str());
    ASSERT_TRUE(first && second);
    audio.UpdatePlaylist(PlaylistOf({*first, *second}));
    audio.StartPlaylist();
    RunUntil([] { return false; }, 200);
    // Stopping starts a fade-out that schedules a stop; 100 ms later, while it is still fading,
    // the playlist is started again.
    audio.StopPlaylist();
    RunUntil([] { return false; }, 100);
    audio.StartPlaylist();
    RunUntil([] { return false; }, 1000);  // well past the stop the fade-out had scheduled
    EXPECT_EQ(audio.GetFSM().GetState(), StateTag::PLAYING_PLAYLIST);
    EXPECT_EQ(audio.GetFSM().GetContext().playlist.m_current, 0u) << "the first track was never cut off";
    // Music volume 0.5, centred.
    EXPECT_NEAR(MeasureLevels(*mixer).left, 0.5f * 0.596f * TONE_RMS, 0.02f * TONE_RMS);
}

TEST_F(AudioTest, AStreamIsOpenedWhileLoadingWhateverTheWorkingDirectoryLater) {
    WriteTone(dir, "relative.wav", {.seconds = 5.0f});
    const auto home = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // The relative name only resolves while the working directory is the temporary one.
    const auto track = audio.LoadMusicTrack("relative.wav");
    // Restored before the ASSERT so that a failed load cannot leave the process in the temporary
    // directory, which is removed after the test.
    std::filesystem::current_path(home);
    ASSERT_TRUE(track);
    audio.UpdatePlaylist(PlaylistOf({*track}));
    audio.StartPlaylist();
    // Playback starts only after the directory is changed back, so sound here means the file was
    // opened at load time.
    RunUntil([] { return false; }, 600);
    EXPECT_EQ(audio.GetFSM().GetState(), StateTag::PLAYING_PLAYLIST);
    EXPECT_GT(MeasureLevels(*mixer).left, 0.25f * TONE_RMS);
}

TEST_F(AudioTest, ShutdownReleasesEveryIdAndTheEngine) {
    ASSERT_TRUE(audio.LoadSound(WriteTone(dir, "tone.wav", {}).c_str()));
    audio.Shutdown();
    EXPECT_EQ(audio.GetSoundCount(), 0u);
    EXPECT_EQ(audio.GetMixer(), nullptr);
    // A second Shutdown, with no engine left, must be harmless.
    audio.Shutdown();
    log.Clear();
    // With no mixer, loading fails even for a valid file, logs, and leaves the count at 0.
    EXPECT_FALSE(audio.LoadSound(dir.File("tone.wav").c_str())) << "no engine, no sound";
    EXPECT_TRUE(log.Contains("AUDIO ERROR: Failed to initialize sound: "));
    EXPECT_EQ(audio.GetSoundCount(), 0u);
}

// The panel drawn in a GUI frame without a window system; its text is captured through the GUI's log.
class AudioPanelTest : public AudioTest {
protected:
    // The base SetUp runs first, so the panel reads an Audio without a device.
    void SetUp() override {
        AudioTest::SetUp();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // NewFrame needs a display size, and a null ini name keeps the GUI from writing a settings
        // file.
        io.DisplaySize = ImVec2(1024, 768);
        io.IniFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Building the font atlas is required before NewFrame; the pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(); }

    std::string DrawPanel() {
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(900, 700));
        ImGui::Begin("Audio");
        // Logging starts inside the window, so the text the panel's widgets emit goes into the
        // GUI's log buffer.
        ImGui::LogToBuffer();
        audio.DrawDebugPanel();
        // The text is copied before LogFinish, which ends the capture.
        std::string text = GImGui->LogBuffer.c_str();
        ImGui::LogFinish();
        ImGui::End();
        // The frame is only ended, not rendered, since there is no backend to draw to.
        ImGui::EndFrame();
        return text;
    }
};

TEST_F(AudioPanelTest, ShowsTheStateAndOffersAmbienceButtonsOnlyWithAnAmbience) {
    std::string text = DrawPanel();
    // With nothing loaded, the ambience id of -1 is shown as 4294967295.
    for (const char* expected : {"Master volume", "Music volume", "Ambience base volume",
                                 "Ambience track sound volume     : 1.000000",
                                 "Ambience track true sound volume: 1.000000",
                                 "Listener position: {x: 0.000000, y: 0.000000, z: 0.000000}", "Stop playlist",
                                 "Start playlist", "Stop Track", "FSM", "State   : StateTag::STOPPED",
                                 "Ambience: 4294967295", "Stats", "Sound cnt: 0"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }
    // The play and stop ambience buttons are drawn only when an ambience is set.
    EXPECT_EQ(text.find("Play ambience"), std::string::npos);
    EXPECT_EQ(text.find("Stop ambience"), std::string::npos);

    const auto wind = audio.LoadAmbienceSound(WriteTone(dir, "wind.wav", {}).c_str());
    ASSERT_TRUE(wind);
    // Track volume 0.5 times base volume 0.5 is shown as the true volume of 0.25.
    audio.SetAmbience(0.5f);
    audio.SetAmbienceBaseVolume(0.5f);
    audio.StartAmbience(*wind);
    audio.SetListenerPosition({1.5f, -2.0f, 0.0f});
    text = DrawPanel();
    for (const char* expected : {"Ambience track sound volume     : 0.500000",
                                 "Ambience track true sound volume: 0.250000",
                                 "Listener position: {x: 1.500000, y: -2.000000, z: 0.000000}", "Play ambience",
                                 "Stop ambience", "State   : StateTag::PLAYING_AMBIENCE", "Ambience: 0", "Sound cnt: 1"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
    }
}

// SDL's start-up looks for a D-Bus session under an X display, and D-Bus keeps a buffer for good.
int InitSdlAudio() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const int result = SDL_InitSubSystem(SDL_INIT_AUDIO);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return result;
}

TEST(AudioDeviceTest, TheDeviceCallbackDrivesTheEngine) {
    // Chooses SDL's dummy driver, which needs no sound hardware but still calls the device
    // callback.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (InitSdlAudio() != 0) GTEST_SKIP() << "no dummy audio driver: " << SDL_GetError();
    {
        LogCapture log;
        Audio audio;
        EXPECT_TRUE(audio.Init());
        EXPECT_TRUE(audio.HasDevice());
        EXPECT_FALSE(log.Contains("AUDIO ERROR"));
        TempDir dir;
        const auto track = audio.LoadMusicTrack(WriteTone(dir, "track.wav", {}).c_str());
        ASSERT_TRUE(track);
        audio.UpdatePlaylist(PlaylistOf({*track}));
        audio.StartPlaylist();
        const auto start = std::chrono::steady_clock::now();
        // Here the device callback, not the test, renders, so engine time reaches 100 ms only as
        // the dummy device pulls frames; the loop gives up after ten seconds of wall time.
        while (audio.GetMixer()->GetTimeMs() < 100 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            audio.Update();
        }
        EXPECT_GE(audio.GetMixer()->GetTimeMs(), 100u);
        EXPECT_EQ(audio.GetFSM().GetState(), StateTag::PLAYING_PLAYLIST);
        // Shutdown closes the device while the SDL audio subsystem is still up.
        audio.Shutdown();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
