#include "Engine/Engine.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>
#include <functional>
#include <string>

#include "Engine/IActivity.h"
#include "Engine/KeyPress.h"
#include "Engine/Log.h"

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

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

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
        engine.Run([](Engine& e) -> IActivity* {
            return new ScriptedActivity(&e, [](ScriptedActivity& self, int frame) {
                if (frame == 2) self.m_flags |= ACTIVITY_FINISHED;
            });
        });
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

TEST(Engine, NoFirstActivityStillShutsDown) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    LogCapture log;
    {
        Engine engine("Quillmarch", 1900, 1000);
        engine.Run([](Engine&) -> IActivity* { return nullptr; });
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

TEST(KeyPress, AHeldKeyCountsOnce) {
    // Frames of key events as SDL delivers them while F12 is held, then released and pressed again.
    const std::vector<std::vector<SDL_Event>> frames = {
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 0)},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1), KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1)},
        {},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1), KeyEvent(SDL_KEYUP, SDL_SCANCODE_F12, 0)},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, 0)},
        {KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 0), KeyEvent(SDL_KEYUP, SDL_SCANCODE_F12, 0)},
    };
    bool open = false;
    std::vector<bool> seen;
    for (const auto& frame : frames) {
        for (const SDL_Event& event : frame)
            if (IsKeyPress(event, SDL_SCANCODE_F12)) open = !open;
        seen.push_back(open);
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, true, false}));
}

}  // namespace
