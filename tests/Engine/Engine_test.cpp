#include "Engine/Engine.h"

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Audio/SoundFixtures.h"
#include "Engine/IActivity.h"
#include "Engine/KeyPress.h"
#include "Engine/Log.h"
#include "support/FifoGuard.h"
#include "support/HaveDisplay.h"
#include "support/SdlCallJournal.h"
#include "support/ShownPixel.h"

namespace {

// An activity whose frames are scripted by the test.
class ScriptedActivity : public IActivity {
public:
    using Step = std::function<void(ScriptedActivity&, int frame)>;
    ScriptedActivity(Engine* engine, Step on_update, Step on_input = {})
        : IActivity(engine), m_on_update(std::move(on_update)), m_on_input(std::move(on_input)) {}
    void Update() override { if (m_on_update) m_on_update(*this, m_frame); }
    void ProcessInputAndUI() override {
        if (m_on_input) m_on_input(*this, m_frame);
        ++m_frame;
    }
    void Render() override {}
    void OnResume() override {}
    void OnExit() override {}

private:
    Step m_on_update;
    Step m_on_input;
    int m_frame = 0;
};

SDL_Event KeyEvent(Uint32 type, SDL_Scancode key, Uint8 repeat) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.repeat = repeat;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

TEST(Engine, StartsRunsAndShutsDownWithTheLogLines) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    {
        Engine engine("Quillmarch", 1900, 1000);
        EXPECT_EQ(engine.GetFPS(), 0.0f) << "no frame has run yet";
        EXPECT_TRUE(engine.Run([](Engine& e) -> IActivity* {
            return new ScriptedActivity(&e, [](ScriptedActivity& self, int frame) {
                if (frame == 2) self.m_flags |= ACTIVITY_FINISHED;
            });
        })) << "the game ran";
    }
    const std::string text = log.Text();
    for (const char* line : {"ENGINE INFO: Init SDL\n", "ENGINE INFO: Available displays\n", "ENGINE INFO: Creating window: {name: Quillmarch, ",
                             "ENGINE INFO: Graphics Successfully Initialized\n", "ENGINE INFO:     Version: ", "ENGINE INFO: Init Audio\n",
                             "ENGINE INFO: Finished Audio Init\n", "ENGINE INFO: Start main loop\n", "ENGINE INFO: Terminating\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    int major = 0;
    int minor = 0;
    const auto at = text.find("ENGINE INFO:     Version: ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + at, "ENGINE INFO:     Version: %d.%d", &major, &minor), 2);
    EXPECT_GE(major * 10 + minor, 44);
    EXPECT_NE(text.find("Core Profile", at), std::string::npos);
}

TEST(Engine, WindowSizeFromTheDesktopMode) {
    struct Case {
        int w, h;
        u32 width, height;
    };
    const Case cases[] = {{1920, 1080, 1824, 1026}, {1366, 768, 1297, 729}, {3840, 2160, 3648, 2052}, {1024, 600, 972, 570}};
    // 2160 x 0.95 in double is just below 2052: the single-precision product rounds up to it.
    for (const Case& c : cases) {
        SDL_DisplayMode mode{};
        mode.w = c.w;
        mode.h = c.h;
        EXPECT_EQ(WindowSizeForDesktop(&mode, 1900, 1000), std::make_pair(c.width, c.height)) << c.w << "x" << c.h;
    }
    EXPECT_EQ(WindowSizeForDesktop(nullptr, 1900, 1000), std::make_pair(1900u, 1000u)) << "no readable desktop mode";
}

// The window is 95% of display 0's desktop mode, truncated; after the first viewport update the
// engine holds the drawable size instead.
TEST(Engine, WindowIsSizedFromTheDesktopOfTheFirstDisplay) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    Engine engine("Quillmarch", 1900, 1000);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    const int w = static_cast<int>(static_cast<float>(desktop.w) * 0.95f);
    const int h = static_cast<int>(static_cast<float>(desktop.h) * 0.95f);
    if (desktop.w == 1920 && desktop.h == 1080) {
        EXPECT_EQ(w, 1824);
        EXPECT_EQ(h, 1026);
    }
    const std::string text = log.Text();
    EXPECT_NE(text.find("ENGINE INFO: Creating window: {name: Quillmarch, width: " + std::to_string(w) +
                        ", height: " + std::to_string(h) + "}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ENGINE INFO: Display 0 resolution  : " + std::to_string(desktop.w) + "x" +
                        std::to_string(desktop.h) + "\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("ENGINE INFO: Display 0 name        : "), std::string::npos);
    int drawable_w = 0;
    int drawable_h = 0;
    SDL_GL_GetDrawableSize(engine.GetWindow(), &drawable_w, &drawable_h);
    EXPECT_EQ(engine.GetWidth(), static_cast<u32>(drawable_w));
    EXPECT_EQ(engine.GetHeight(), static_cast<u32>(drawable_h));
    engine.Run([](Engine&) -> IActivity* { return nullptr; });
}

// The GUI reads and writes its window layout in imgui.ini in the working directory at its first frame
// and at exit, without asking what that is: a directory made it ask for 2^63 bytes, a FIFO blocks it
// for ever; an empty file had its parser read past the end of the buffer it was given. Anything but a
// regular file is left alone, with a warning; a regular one, empty or not, is the layout.
TEST(Engine, AnImguiIniThatIsNotARegularFileIsLeftAlone) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type after;  // what imgui.ini is once the game has quit
        bool warned;
        std::optional<ImVec2> options_at;  // where the saved layout puts "Options"
    };
    const Case cases[] = {
        {"absent: written at exit", [](const fs::path&) {}, fs::file_type::regular, false, std::nullopt},
        {"a regular file", [](const fs::path& p) { std::ofstream(p) << "[Window][Options]\nPos=60,60\n"; }, fs::file_type::regular,
         false, ImVec2(60.0f, 60.0f)},
        {"an empty file", [](const fs::path& p) { std::ofstream{p}; }, fs::file_type::regular, false, std::nullopt},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory, true, std::nullopt},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, fs::file_type::fifo, true, std::nullopt},
    };
    const fs::path cwd = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::current_path(dir.Path());
        c.make("imgui.ini");
        LogCapture log;
        ImVec2 options_at(-1.0f, -1.0f);
        const auto play = [&options_at] {
            Engine engine("Quillmarch", 1900, 1000);
            engine.Run([&options_at](Engine& e) -> IActivity* {
                return new ScriptedActivity(&e, [&options_at](ScriptedActivity& self, int frame) {
                    ImGui::Begin("Options");
                    options_at = ImGui::GetWindowPos();
                    ImGui::End();
                    if (frame == 2) self.m_flags |= ACTIVITY_FINISHED;
                });
            });
        };
        // A GUI that opened the FIFO would wait there for ever: it is let go at once, and told.
        if (c.after == fs::file_type::fifo) {
            EXPECT_FALSE(OpensFifo("imgui.ini", play)) << "the GUI opened the FIFO for its layout";
        } else {
            play();
        }
        fs::current_path(cwd);
        EXPECT_EQ(log.Contains("ENGINE WARN: imgui.ini is not a regular file: the window layout is neither loaded nor saved\n"),
                  c.warned)
            << log.Text();
        EXPECT_TRUE(log.Contains("ENGINE INFO: Terminating\n"));
        EXPECT_EQ(fs::symlink_status(dir.File("imgui.ini")).type(), c.after);
        if (c.options_at) {
            EXPECT_EQ(options_at.x, c.options_at->x);
            EXPECT_EQ(options_at.y, c.options_at->y);
        }
    }
}

// Records its calls in a shared journal; a script decides what it does in its Update.
class JournalActivity : public IActivity {
public:
    JournalActivity(Engine* engine, std::string name, std::vector<std::string>* journal, std::function<void(JournalActivity&)> on_update = {})
        : IActivity(engine), m_name(std::move(name)), m_journal(journal), m_on_update(std::move(on_update)) {}
    ~JournalActivity() override { Record("delete"); }
    void Update() override {
        Record("Update");
        if (m_on_update) m_on_update(*this);
    }
    void ProcessInputAndUI() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) m_engine->ForwardEvent(event);
    }
    void Render() override { Record("Render"); }
    void OnResume() override { Record("OnResume"); }
    void OnExit() override { Record("OnExit"); }

private:
    void Record(const char* what) { m_journal->push_back(m_name + "." + what); }
    std::string m_name;
    std::vector<std::string>* m_journal;
    std::function<void(JournalActivity&)> m_on_update;
};

// The frame loop's own wiring of the stack rules: a menu opens a screen, the screen ends itself and
// the menu resumes; then the menu opens another screen that ends itself and quits in the same frame.
TEST(Engine, RunsPushesPopsAndQuitsThroughTheStack) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    std::vector<std::string> journal;
    int frames = 0;
    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run(
            [&journal](Engine& e) -> IActivity* {
                return new JournalActivity(&e, "menu", &journal, [&journal, opened = 0](JournalActivity& self) mutable {
                    if (opened == 0) {
                        self.m_engine->PushActivity(new JournalActivity(self.m_engine, "battle", &journal,
                                                                        [](JournalActivity& b) { b.m_flags |= ACTIVITY_FINISHED; }));
                    } else if (opened == 1) {
                        self.m_engine->PushActivity(new JournalActivity(self.m_engine, "tool", &journal, [](JournalActivity& t) {
                            t.m_flags |= ACTIVITY_FINISHED;
                            t.m_engine->Quit();
                        }));
                    }
                    ++opened;
                });
            },
            [&frames](Engine&, IActivity*) { ++frames; });
    }
    const std::vector<std::string> expected = {
        "menu.Update",   "menu.Render",  "battle.Update", "battle.Render", "battle.OnExit", "battle.delete",
        "menu.OnResume", "menu.Update",  "menu.Render",   "tool.Update",   "tool.Render",   "tool.OnExit",
        "tool.delete",   "menu.OnExit",  "menu.delete",
    };
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(frames, 4);
}

// Within a frame: the activity's update and input, the buffer swap, the clear, the sound update and
// then the activity's drawing. So the drawing starts on a cleared buffer, sees the music machine as
// this frame's sound update left it, and is shown by the next frame's swap.
class FrameOrderActivity : public IActivity {
public:
    FrameOrderActivity(Engine* engine, std::vector<u32> first, std::vector<u32> second)
        : IActivity(engine), m_first(std::move(first)), m_second(std::move(second)) {}
    void Update() override {
        if (m_frame == 0) {
            m_engine->GetAudio().UpdatePlaylist(Playlist(m_first));
            m_engine->GetAudio().StartPlaylist();
        }
    }
    void ProcessInputAndUI() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) m_engine->ForwardEvent(event);
        // A new playlist: the sound update of this frame finds its track not playing and moves on.
        if (m_frame == 1) m_engine->GetAudio().UpdatePlaylist(Playlist(m_second));
    }
    void Render() override {
        back_at_render.push_back(ReadBackPixel());
        cursor_at_render.push_back(m_engine->GetAudio().GetFSM().GetContext().playlist.m_current);
        // Each frame paints its own colour.
        glClearColor(static_cast<float>(m_frame % 2), 0.0f, static_cast<float>((m_frame + 1) % 2), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ++m_frame;
    }
    void OnResume() override {}
    void OnExit() override {}

    static u32 ReadBackPixel() {
        u32 pixel = 0;
        glReadBuffer(GL_BACK);
        glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        return pixel;
    }
    static u32 PaintOf(int frame) { return frame % 2 ? 0xFF0000FFu : 0xFFFF0000u; }

    std::vector<u32> back_at_render;
    std::vector<u32> cursor_at_render;

private:
    static MusicPlaylist Playlist(const std::vector<u32>& ids) {
        MusicPlaylist p;
        for (u32 id : ids) p.Add(id);
        return p;
    }
    std::vector<u32> m_first, m_second;
    int m_frame = 0;
};

TEST(EngineOnScreen, AFrameSwapsClearsUpdatesTheSoundAndThenDraws) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    TempDir dir;
    std::vector<u32> front_after;
    FrameOrderActivity* activity = nullptr;
    std::vector<u32> back_at_render, cursor_at_render;
    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run(
            [&](Engine& e) -> IActivity* {
                std::vector<u32> tracks;
                for (const char* name : {"a.wav", "b.wav", "c.wav"})
                    tracks.push_back(e.GetAudio().LoadMusicTrack(WriteTone(dir, name, {.seconds = 5.0f}).c_str()).value());
                activity = new FrameOrderActivity(&e, {tracks[0]}, {tracks[1], tracks[2]});
                return activity;
            },
            [&](Engine& e, IActivity*) {
                front_after.push_back(ShownPixel(e.GetWindow(), 4, static_cast<int>(e.GetHeight()) - 5));
                if (front_after.size() == 4) {
                    back_at_render = activity->back_at_render;
                    cursor_at_render = activity->cursor_at_render;
                    e.Quit();
                }
            });
    }
    const u32 cleared = 0xFF333333u;  // 0.2 grey
    ASSERT_EQ(back_at_render.size(), 4u);
    for (size_t f = 0; f < 4; ++f) EXPECT_EQ(back_at_render[f], cleared) << "frame " << f;
    EXPECT_EQ(cursor_at_render[0], 0u);
    EXPECT_EQ(cursor_at_render[1], 1u) << "the sound update ran before the drawing";
    for (size_t f = 1; f < 4; ++f)
        EXPECT_EQ(front_after[f], FrameOrderActivity::PaintOf(static_cast<int>(f) - 1)) << "frame " << f << " shows the one before";
}

TEST(Engine, NoFirstActivityStillShutsDown) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    {
        Engine engine("Quillmarch", 1900, 1000);
        ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
        ASSERT_NE(engine.GetAudio().GetMixer(), nullptr);
        EXPECT_FALSE(engine.Run([](Engine&) -> IActivity* { return nullptr; })) << "the game never ran";
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "the GUI is shut down";
        EXPECT_EQ(engine.GetAudio().GetMixer(), nullptr) << "the sound service is shut down";
        EXPECT_EQ(SDL_WasInit(0), 0u) << "SDL is shut down";
    }
    const std::string text = log.Text();
    const auto start = text.find("ENGINE INFO: Start main loop\n");
    const auto failed = text.find("ENGINE ERROR: Failed to create base activity\n");
    const auto end = text.find("ENGINE INFO: Terminating\n");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(failed, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(start, failed);
    EXPECT_LT(failed, end);
}

// What SDL gave the engine goes back at the end of Run in this order, whether or not a first activity
// ran: the sound device, so that SDL's sound thread stops before what it reads is freed; the context and
// the window, which software OpenGL must see go before the display closes (its threads can otherwise wait
// on each other for ever at exit); SDL itself last.
TEST(Engine, ShutdownClosesTheSoundThenTheContextAndTheWindowThenQuitsSdl) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    struct Case {
        const char* name;
        Engine::ActivityFactory first;
    };
    const Case cases[] = {
        {"after a frame", [](Engine& e) -> IActivity* {
             return new ScriptedActivity(&e, [](ScriptedActivity& self, int) { self.m_flags |= ACTIVITY_FINISHED; });
         }},
        {"without a first activity", [](Engine&) -> IActivity* { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdlCallJournal journal;
        std::uintptr_t context = 0;
        std::uintptr_t window = 0;
        {
            Engine engine("Quillmarch", 1900, 1000);
            context = reinterpret_cast<std::uintptr_t>(SDL_GL_GetCurrentContext());
            window = reinterpret_cast<std::uintptr_t>(engine.GetWindow());
            ASSERT_NE(context, 0u);
            ASSERT_NE(engine.GetAudio().GetMixer(), nullptr);
            engine.Run(c.first);
        }
        const std::vector<SdlCall> calls = journal.Calls();
        ASSERT_EQ(calls.size(), 4u) << ::testing::PrintToString(calls);
        EXPECT_EQ(calls[0].function, "SDL_CloseAudioDevice");
        EXPECT_NE(calls[0].object, 0u) << "the device the engine opened";
        EXPECT_EQ(calls[1], (SdlCall{"SDL_GL_DeleteContext", context}));
        EXPECT_EQ(calls[2], (SdlCall{"SDL_DestroyWindow", window}));
        EXPECT_EQ(calls[3], (SdlCall{"SDL_Quit", 0}));
    }
}

// The GUI library has no input queue: forwarded events must reach it once, at the start of the
// next frame, so a wheel turn is neither lost nor read twice.
TEST(Engine, ForwardedEventsReachTheGuiOnceOnTheNextFrame) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    float wheel[4] = {-1, -1, -1, -1};
    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run([&wheel](Engine& e) -> IActivity* {
            return new ScriptedActivity(
                &e,
                [&wheel](ScriptedActivity& self, int frame) {
                    wheel[frame] = ImGui::GetIO().MouseWheel;
                    if (frame == 3) self.m_flags |= ACTIVITY_FINISHED;
                },
                [](ScriptedActivity& self, int frame) {
                    SDL_Event event;
                    while (SDL_PollEvent(&event)) self.m_engine->ForwardEvent(event);
                    if (frame == 1) {
                        SDL_Event scroll{};
                        scroll.type = SDL_MOUSEWHEEL;
                        scroll.wheel.y = 1;
                        self.m_engine->ForwardEvent(scroll);
                    }
                });
        });
    }
    EXPECT_EQ(wheel[1], 0.0f);
    EXPECT_EQ(wheel[2], 1.0f);
    EXPECT_EQ(wheel[3], 0.0f);
}

TEST(KeyPress, AHeldKeyCountsOnceWhenLetGo) {
    // Frames of key events as SDL delivers them while F12 is held, then released and pressed again.
    const std::vector<std::vector<SDL_Event>> frames = {
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 0)},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1)},
        {},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1), KeyEvent(SDL_KEYUP, SDL_SCANCODE_F12, 0)},
        {KeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE, 0)},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 0)},
        {KeyEvent(SDL_KEYUP, SDL_SCANCODE_F12, 0)},
    };
    bool open = false;
    std::vector<bool> seen;
    for (const auto& frame : frames) {
        for (const SDL_Event& event : frame)
            if (IsKeyRelease(event, SDL_SCANCODE_F12)) open = !open;
        seen.push_back(open);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true, true, true, false}));
}

}  // namespace
