#pragma once
// The application shell: window, OpenGL context, GUI, sound service and the activity stack,
// driven one frame at a time by Run.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Audio/Audio.h"
#include "Engine/ActivityStack.h"
#include "Engine/GuiPointer.h"
#include "Engine/GuiPresses.h"
#include "Engine/Types.h"

class Engine;
class IActivity;

// Builds the first activity (the main menu); null when none can be made.
IActivity* CreateBaseActivity(Engine& engine);

// The window size for the desktop mode of the first display: 95% of it, computed in single precision
// and truncated to whole pixels. Without a readable mode (null), the fallback size.
std::pair<u32, u32> WindowSizeForDesktop(const SDL_DisplayMode* desktop, u32 fallback_width, u32 fallback_height);

class Engine {
public:
    using ActivityFactory = std::function<IActivity*(Engine&)>;
    // Called once per frame after the scene and the GUI are drawn, before a finished top is popped.
    // The end-to-end harness drives the game and takes screenshots from here.
    using FrameHook = std::function<void(Engine&, IActivity* top)>;

    // On a failure to set up SDL, the window, the context or the loader: logged, and the process ends
    // with status 1.
    Engine(std::string title, u32 width, u32 height);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // False when no first activity could be made: the game never ran (main then ends with a failure
    // status), though everything was shut down as ever.
    bool Run(const ActivityFactory& factory = CreateBaseActivity, const FrameHook& hook = {});

    void PushActivity(IActivity* activity);
    void Quit() { m_quit = true; }
    void UpdateViewport();

    // Activities poll SDL themselves and hand every event here; the GUI sees them at the start of
    // the next frame, before it begins (the GUI library has no input queue of its own), reports each
    // click where its press was (GuiPresses) and has the pointer where the window's events put it
    // (GuiPointer).
    void ForwardEvent(const SDL_Event& event) { m_gui_events.push_back(event); }
    // The window's size changed (by the user or the program): activities then call UpdateViewport.
    static bool IsResize(const SDL_Event& event) {
        return event.type == SDL_WINDOWEVENT &&
               (event.window.event == SDL_WINDOWEVENT_RESIZED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
    }

    SDL_Window* GetWindow() const { return m_window; }
    u32 GetWidth() const { return m_width; }
    u32 GetHeight() const { return m_height; }
    float GetDeltaTime() const { return m_dt; }
    float GetFPS() const { return m_dt > 0.0f ? 1.0f / (m_dt / 1000.0f) : 0.0f; }
    std::pair<float, float> GetFrameTimes() const { return {m_dt, m_swap_ms}; }
    Audio& GetAudio() { return m_audio; }
    float UpdateDeltaTime();

private:
    SDL_Window* init_SDL();
    // The GUI opens its saved layout (imgui.ini in the working directory) at its first frame without
    // asking what the file is: a directory there makes it ask for 2^63 bytes, a FIFO blocks it for ever.
    // Anything there but a regular file is logged and the GUI runs without a saved layout; a regular
    // file is read here, before the first frame, so that the GUI never reads it itself.
    static void KeepGuiSettingsFileSafe();
    void FeedGuiEvents();
    // The end of Run, and of the process on a fatal error: the sound device closed first, so that SDL's
    // sound thread no longer runs; then the window closed and SDL quit.
    void StopSoundAndWindow();
    // The OpenGL work finished, then the context and the window destroyed.
    void CloseWindow();

    std::string m_title;
    u32 m_width;
    u32 m_height;
    SDL_Window* m_window;
    // Deleted by Run's shutdown before SDL_Quit: software OpenGL joins its threads when the display
    // closes, and a context still alive then can leave them waiting on each other for ever.
    SDL_GLContext m_context = nullptr;
    bool m_quit;
    ActivityStack m_activities;
    std::chrono::steady_clock::time_point m_last_time{};
    float m_dt = 0.0f;       // ms; 0 before the first frame
    float m_swap_ms = 0.0f;  // ms; 0 before the first frame
    Audio m_audio;
    std::vector<SDL_Event> m_gui_events;
    GuiPresses m_gui_presses;  // the presses among the events fed at the start of this frame
    GuiPointer m_gui_pointer;  // where the window's mouse events last put the pointer
};
