#include "support/GLContext.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The virtual X server resets when its last client disconnects, and a connection attempted during
// that reset fails: SDL then reports x11 as unavailable or falls back to its offscreen driver. With
// a display named, that is a transient state, so try again for a while before skipping.
bool InitVideo(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    const bool have_display = display && *display;
    for (int attempt = 0;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
            why = "no display for OpenGL";
            SDL_Quit();
        } else {
            why = std::string("no video: ") + SDL_GetError();
        }
        if (!have_display || attempt >= 50) return false;
        SDL_Delay(20);
    }
}
}  // namespace

void GLContextTest::SetUp() {
    std::string why;
    if (!InitVideo(why)) GTEST_SKIP() << why;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    m_window = SDL_CreateWindow("test", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(m_window, nullptr) << SDL_GetError();
    m_context = SDL_GL_CreateContext(m_window);
    ASSERT_NE(m_context, nullptr) << SDL_GetError();
    ASSERT_NE(gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress)), 0);
    glViewport(0, 0, WIDTH, HEIGHT);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLContextTest::TearDown() {
    // As the engine does at exit: software OpenGL's threads must be done before the context goes.
    if (m_context) glFinish();
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    m_context = nullptr;
    m_window = nullptr;
    SDL_Quit();
}

std::uint32_t GLContextTest::ReadPixel(int x, int y) const {
    std::uint32_t pixel = 0;
    glFinish();
    glReadBuffer(GL_BACK);
    glReadPixels(x, HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

std::vector<std::uint32_t> GLContextTest::ReadAll() const {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
    glFinish();
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
