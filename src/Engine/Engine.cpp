// Engine: start-up, the frame loop and shutdown.
//
// Index
//   - Construction and SDL/OpenGL/GUI start-up (Engine::Engine, Engine::init_SDL, KeepGuiSettingsFileSafe)
//   - Frame loop and shutdown (Engine::Run, Engine::StopSoundAndWindow, Engine::CloseWindow)
//   - Small operations (PushActivity, UpdateViewport, UpdateDeltaTime)
#include "Engine/Engine.h"

#include <glad/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <tuple>

#include "Engine/FatalExit.h"
#include "Engine/GLDebug.h"
#include "Engine/IActivity.h"
#include "Engine/Log.h"
#include "Engine/ScopedTimer.h"
#include "Engine/VideoDriver.h"

// ---------------------------------------------------------------------------------------------
// Construction and start-up
// ---------------------------------------------------------------------------------------------

Engine::Engine(std::string title, u32 width, u32 height)
    : m_title(std::move(title)), m_width(width), m_height(height), m_window(nullptr), m_quit(false) {
    // init_SDL may replace m_width and m_height with a size derived from the desktop mode before
    // it creates the window.
    m_window = init_SDL();
    if (!m_window) {
        Log("ENGINE ERROR: init_SDL failed, terminating\n");
        ExitOnFatalError(1);
    }
    Log("ENGINE INFO: Init Audio\n");
    m_audio.Init();
    Log("ENGINE INFO: Finished Audio Init\n");
    // Registered only once the window and the sound exist, so a fatal exit from here on closes
    // both; the destructor and StopSoundAndWindow clear it again.
    SetFatalExitShutdown([this] { StopSoundAndWindow(); });
    // Sets the GL viewport and the stored size from the drawable size reported by SDL.
    UpdateViewport();
}

Engine::~Engine() {
    // An engine destroyed without running still has its sound and window: a later fatal error must not
    // reach into it.
    SetFatalExitShutdown({});
}

SDL_Window* Engine::init_SDL() {
    Log("ENGINE INFO: Init SDL\n");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log("ENGINE ERROR: Unable to initialize SDL: %s\n", SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // When this check on the driver SDL picked and SDL_VIDEODRIVER returns true, the reason is
    // logged and start-up fails, which the constructor turns into exit status 1.
    if (IsUnrequestedWindowlessDriver(driver, SDL_getenv("SDL_VIDEODRIVER"))) {
        LogNoDisplay(driver, SDL_getenv("DISPLAY"));
        return nullptr;
    }
    // Sound is optional: a machine without an audio device still plays, silently.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("ENGINE ERROR: Unable to initialize SDL audio: %s\n", SDL_GetError());
    }

    // The display list is only logged: a failure here does not stop start-up.
    const int displays = SDL_GetNumVideoDisplays();
    if (displays < 1) {
        Log("ENGINE ERROR: SDL_GetNumVideoDisplays: %s", SDL_GetError());
    } else {
        Log("ENGINE INFO: Available displays\n");
        for (int i = 0; i < displays; ++i) {
            const char* name = SDL_GetDisplayName(i);
            SDL_DisplayMode mode;
            if (!name) {
                Log("ENGINE ERROR: SDL_GetDisplayName: %s", SDL_GetError());
            } else if (SDL_GetDesktopDisplayMode(i, &mode) != 0) {
                Log("ENGINE ERROR: SDL_GetDesktopDisplayMode: %s", SDL_GetError());
            } else {
                Log("ENGINE INFO: Display %i name        : %s\n", i, name);
                Log("ENGINE INFO: Display %i resolution  : %ix%i\n", i, mode.w, mode.h);
                Log("ENGINE INFO: Display %i refresh rate: %i\n", i, mode.refresh_rate);
            }
        }
    }

    SDL_DisplayMode desktop;
    const bool have_desktop = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
    if (!have_desktop) Log("ENGINE ERROR: SDL_GetDesktopDisplayMode: %s", SDL_GetError());
    // The desktop mode of display 0 sets the window size, and the constructor's size is used only
    // when that mode cannot be read.
    std::tie(m_width, m_height) = WindowSizeForDesktop(have_desktop ? &desktop : nullptr, m_width, m_height);

    Log("ENGINE INFO: Creating window: {name: %s, width: %i, height: %i}\n", m_title.c_str(), static_cast<int>(m_width),
        static_cast<int>(m_height));
    SDL_Window* window = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          static_cast<int>(m_width), static_cast<int>(m_height),
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) {
        Log("ENGINE ERROR: Could not create window: %s\n", SDL_GetError());
        return nullptr;
    }

    // These attributes are set after the window exists but before the context is made, and SDL
    // applies them when the context is created: a 4.4 core debug context, double-buffered, with a
    // 24-bit depth buffer.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Log("ENGINE INFO: Create SDL_GLContext\n");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // Stored before the null check, so CloseWindow later acts on whatever handle was returned.
    m_context = context;
    if (!context) {
        Log("ENGINE ERROR: Could not create GL context: %s\n", SDL_GetError());
        return nullptr;
    }

    Log("ENGINE INFO: Init GLAD\n");
    // Loads the entry points through the context that SDL_GL_CreateContext has just made current.
    if (!gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress))) {
        Log("ENGINE ERROR: Failed to init GLAD\n");
        return nullptr;
    }

    GLint context_flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &context_flags);
    // Debug output is switched on only when the driver really granted a debug context. In
    // synchronous mode each message reaches the callback during the call that caused it, and the
    // control call passes every source, type and severity.
    if (context_flags & GL_CONTEXT_FLAG_DEBUG_BIT) {
        Log("ENGINE INFO: GL_CONTEXT_FLAG_DEBUG_BIT: true\n");
        glEnable(GL_DEBUG_OUTPUT);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(OpenGLDebugMessageCallback, nullptr);
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    }

    GLint texture_units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &texture_units);
    // glGetString may return null, and the text is then logged as empty rather than passed to a
    // %s.
    auto gl_text = [](GLenum name) {
        const GLubyte* text = glGetString(name);
        return text ? reinterpret_cast<const char*>(text) : "";
    };
    Log("ENGINE INFO: ----------------------------------------------------------------\n");
    Log("ENGINE INFO: Graphics Successfully Initialized\n");
    Log("ENGINE INFO: OpenGL Info\n");
    Log("ENGINE INFO:     Version: %s\n", gl_text(GL_VERSION));
    Log("ENGINE INFO:      Vendor: %s\n", gl_text(GL_VENDOR));
    Log("ENGINE INFO:    Renderer: %s\n", gl_text(GL_RENDERER));
    Log("ENGINE INFO:     Shading: %s\n", gl_text(GL_SHADING_LANGUAGE_VERSION));
    Log("ENGINE INFO:  Nb of text: %i\n", texture_units);
    Log("ENGINE INFO: ----------------------------------------------------------------\n");

    // Interval 0 turns off waiting for the display's refresh, so frames are not capped by it and
    // m_dt measures the uncapped frame.
    SDL_GL_SetSwapInterval(0);
    Log("ENGINE INFO: Finished init SDL\n");

    Log("ENGINE INFO: Init ImGui\n");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Must run after CreateContext, which provides the IO, and before the first NewFrame, when the
    // GUI would otherwise load the layout itself.
    KeepGuiSettingsFileSafe();
    ImGui::StyleColorsDark();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init();
    Log("ENGINE INFO: Finished ImGui init\n");
    return window;
}

void Engine::KeepGuiSettingsFileSafe() {
    ImGuiIO& io = ImGui::GetIO();
    if (io.IniFilename == nullptr) return;
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined comes back as a type
    // other than regular and is disabled below.
    const std::filesystem::file_type type = std::filesystem::status(io.IniFilename, error).type();
    if (type == std::filesystem::file_type::not_found) return;
    if (type != std::filesystem::file_type::regular) {
        Log("ENGINE WARN: %s is not a regular file: the window layout is neither loaded nor saved\n", io.IniFilename);
        io.IniFilename = nullptr;
        return;
    }
    // Read here into a terminated copy: the GUI's own read of an empty file hands its parser a
    // buffer with no terminator, which it then measures past its end.
    std::ifstream file(io.IniFilename, std::ios::binary);
    const std::string layout((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The explicit size passes the string's own length, and the string is terminated whether or
    // not the file is empty.
    ImGui::LoadIniSettingsFromMemory(layout.c_str(), layout.size());
}

// ---------------------------------------------------------------------------------------------
// Frame loop
// ---------------------------------------------------------------------------------------------

bool Engine::Run(const ActivityFactory& factory, const FrameHook& hook) {
    Log("ENGINE INFO: Start main loop\n");
    // A missing factory and a factory that returns null both count as a failed start, yet the
    // shutdown below still runs.
    IActivity* first = factory ? factory(*this) : nullptr;
    const bool ran = first != nullptr;
    if (!first) {
        Log("ENGINE ERROR: Failed to create base activity\n");
    } else {
        m_activities.Push(first);
        // Set just before the loop, so the first frame's dt covers only the time since here.
        m_last_time = std::chrono::steady_clock::now();
        while (!m_quit) {
            UpdateDeltaTime();

            // Events forwarded during the previous frame are fed first. GuiPointer places the
            // pointer between the backend's NewFrame and ImGui::NewFrame, so what it writes into
            // the IO state is what this frame uses.
            FeedGuiEvents();
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            m_gui_pointer.Place(ImGui::GetIO());
            ImGui::NewFrame();
            m_gui_presses.PlaceClicks(ImGui::GetIO());

            // This pointer stays the frame's activity even if something is pushed during the
            // frame; BeginFrame calls OnResume first when the activity above it was popped.
            IActivity* top = m_activities.BeginFrame();
            top->Update();
            top->ProcessInputAndUI();
            {
                ScopedTimer timer(&m_swap_ms);
                // The swap shows the previous iteration's drawing: this frame is cleared and drawn
                // afterwards and appears at the next swap.
                SDL_GL_SwapWindow(m_window);
            }
            glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            m_audio.Update();
            top->Render();
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

            // The hook runs before EndFrame, which may delete top, so the pointer it receives is
            // still valid.
            if (hook) hook(*this, top);
            if (m_activities.EndFrame(top)) m_quit = true;
        }
    }
    // Deletes the activities still stacked when the loop ends because Quit was called.
    m_activities.ExitAll();

    // The GUI backends are shut down while the GL context is still alive, before
    // StopSoundAndWindow deletes it.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    StopSoundAndWindow();
    Log("ENGINE INFO: Terminating\n");
    return ran;
}

void Engine::StopSoundAndWindow() {
    // Cleared first, so a fatal error raised during this shutdown does not run the shutdown a
    // second time.
    SetFatalExitShutdown({});
    m_audio.Shutdown();
    CloseWindow();
    SDL_Quit();
}

void Engine::CloseWindow() {
    // The last frame's drawing and every deletion above may still be queued on the driver's threads.
    glFinish();
    // The context is released from the thread before it is deleted.
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
    m_context = nullptr;
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
}

void Engine::FeedGuiEvents() {
    // Cleared first, so the presses hold only the events of this frame.
    m_gui_presses.Clear();
    const Uint32 window = SDL_GetWindowID(m_window);
    for (const SDL_Event& event : m_gui_events) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        m_gui_presses.Collect(event);
        m_gui_pointer.Collect(event, window);
    }
    // Each event is fed once; ForwardEvent fills the list again during the frame.
    m_gui_events.clear();
}

// ---------------------------------------------------------------------------------------------
// Small operations
// ---------------------------------------------------------------------------------------------

void Engine::PushActivity(IActivity* activity) {
    m_activities.Push(activity);
}

void Engine::UpdateViewport() {
    int w = 0;
    int h = 0;
    // The drawable size in pixels becomes the engine's width and height, not the window's own
    // size.
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    glViewport(0, 0, w, h);
    m_width = static_cast<u32>(w);
    m_height = static_cast<u32>(h);
}

std::pair<u32, u32> WindowSizeForDesktop(const SDL_DisplayMode* desktop, u32 fallback_width, u32 fallback_height) {
    if (!desktop) return {fallback_width, fallback_height};
    // Example: a 1920 by 1080 desktop gives a 1824 by 1026 window.
    return {static_cast<u32>(static_cast<float>(desktop->w) * 0.95f), static_cast<u32>(static_cast<float>(desktop->h) * 0.95f)};
}

float Engine::UpdateDeltaTime() {
    const auto now = std::chrono::steady_clock::now();
    // Measured at the top of each frame, so it spans the whole previous frame, the swap included.
    m_dt = ElapsedMs(now - m_last_time);
    m_last_time = now;
    return m_dt;
}
