#include "Engine/FatalExit.h"

#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "Engine/IActivity.h"
#include "Renderer/Shader.h"
#include "support/HaveDisplay.h"
#include "support/SdlCallJournal.h"

namespace {

// Draws with a program whose files are not there, as a battle does when the game runs without shaders/.
class DrawsWithoutItsShaders : public IActivity {
public:
    explicit DrawsWithoutItsShaders(Engine* engine) : IActivity(engine) {}
    void Update() override {}
    void ProcessInputAndUI() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) m_engine->ForwardEvent(event);
    }
    void Render() override { m_program.Get(); }
    void OnResume() override {}
    void OnExit() override {}

private:
    ShaderProgram m_program{"shaders/v2/NoSuchVertex.glsl", "shaders/v2/NoSuchFragment.glsl"};
};

// SDL's sound thread feeds the mixer until its device is closed; an exit that leaves it running tears the
// sound library down under it, and the process then aborts inside that library now and then instead of
// ending with status 1. So the game closes the sound device first, then its context and window, and
// quits SDL, every time, before it ends.
TEST(FatalExitDeathTest, AMissingShaderStopsTheSoundThenTheWindowAndEndsWithStatusOne) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SdlCallJournal journal;
            journal.PrintAtExit();
            Engine engine("Quillmarch", 1900, 1000);
            engine.Run([](Engine& e) -> IActivity* { return new DrawsWithoutItsShaders(&e); });
        },
        ::testing::ExitedWithCode(1),
        "Error while opening the file\\. No such file or directory\n"
        ".*SDL calls: SDL_CloseAudioDevice SDL_GL_DeleteContext SDL_DestroyWindow SDL_Quit\n");
}

// Once the engine has shut down by itself, a fatal error has nothing left to stop: it must not reach into
// the engine that is gone.
TEST(FatalExitDeathTest, AfterTheEngineHasShutDownItOnlyEndsWithTheStatus) {
    if (!HaveDisplay()) GTEST_SKIP() << "needs a display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                Engine engine("Quillmarch", 1900, 1000);
                engine.Run([](Engine&) -> IActivity* { return nullptr; });
            }
            SdlCallJournal journal;
            journal.PrintAtExit();
            ExitOnFatalError(3);
        },
        ::testing::ExitedWithCode(3), "SDL calls:\n$");
}

}  // namespace
