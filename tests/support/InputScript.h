#pragma once
// A player's input as a script played over frames from the engine's frame hook: pointer moves, held
// buttons and keys, wheel notches and GUI clicks (RealInput), with waits and checks in between. The
// game reads what was sent at its next event poll and the GUI a frame after that, so each action runs
// in the frame hook after the one before it is done, and nothing ever blocks the frame loop.
//
// Points are given as functions, asked when their action is reached: what is on screen by then
// decides where the pointer goes.
#include <SDL.h>
#include <glm/vec2.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

class RealInput;

class InputScript {
public:
    using Failure = std::function<void(const std::string&)>;
    using Point = std::function<std::optional<glm::vec2>()>;

    // Frames from sending input until the GUI has read it (the game's poll, then the GUI's next frame).
    static constexpr int GUI_LATENCY = 2;

    InputScript(RealInput& input, Failure failure) : m_input(input), m_failure(std::move(failure)) {}
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    // --- Actions, played in the order they were added ------------------------------------------------
    InputScript& Do(std::function<void()> action);
    // Lets this many frames pass.
    InputScript& Wait(int frames);
    // Lets frames pass until `done` holds, checked once per frame from now on; a failure after
    // `max_frames` frames.
    InputScript& Until(std::function<bool()> done, int max_frames, std::string what);
    // The same for what takes time rather than frames (the world's ticks at their own pace, a button
    // held long enough to count): a failure only once `max_frames` frames and `max_time` have both
    // passed, so neither fast frames on an idle machine nor slow ones on a busy machine fail it early.
    InputScript& UntilWithin(std::function<bool()> done, int max_frames, std::chrono::milliseconds max_time, std::string what);
    // Lets frames pass until this much time has passed: a button or the pointer held still that long.
    InputScript& WaitTime(std::chrono::milliseconds time);
    // Lets frames pass until `done` holds, at most `max_frames` of them; no failure either way.
    InputScript& WaitFor(std::function<bool()> done, int max_frames);
    // When reached: if `condition` holds, the actions `fill` adds are played next; otherwise none.
    InputScript& When(std::function<bool()> condition, std::function<void(InputScript&)> fill);
    // The pointer to a window pixel; a point that cannot be had (none) is a failure.
    InputScript& Move(Point where, std::string what);
    InputScript& Move(glm::vec2 pixel);
    InputScript& Press(Uint8 button);
    InputScript& Release(Uint8 button);
    // The same, then frames until the GUI has the button down, or up (the game has read it a frame
    // before): a count of frames would fall short whenever a busy X server hands the event over late.
    InputScript& PressSeen(Uint8 button);
    InputScript& ReleaseSeen(Uint8 button);
    InputScript& Wheel(int notches);
    InputScript& KeyDown(SDL_Scancode key);
    InputScript& KeyUp(SDL_Scancode key);
    // A press and release sent together: the game reads both in one poll, as a quick tap.
    InputScript& Tap(SDL_Scancode key);
    InputScript& TapButton(Uint8 button);

    // The pointer to a pixel of the battlefield: a point that a GUI window covers is a failure, since a
    // press there would go to the window.
    InputScript& MoveOnField(Point where, std::string what);
    // A press where the pointer is, and the pointer moved on to `to` on the field (and, with `release`,
    // the button let go there), all within this one frame: the frame waits in its hook until the X
    // server has them, so the game reads them together at its next poll, as at a low frame rate it reads
    // a press with the first stretch of the drag that followed it.
    InputScript& PressMovingOn(Uint8 button, Point to, std::string what, bool release = false);

    // The pointer over a GUI widget as a player puts it there: over `where`, then a wait until the GUI
    // reports the window `window` (or one of its child windows) under the pointer with a widget there
    // (the widget `item` when it is not 0).
    InputScript& PointAtGui(Point where, std::string window, std::string what, std::function<unsigned()> item = {});
    // A click where the pointer is: a press held until the GUI has seen it, then the release, until the
    // GUI has seen that too (and acted on the click, in that frame).
    InputScript& ClickHere(Uint8 button = SDL_BUTTON_LEFT);
    // PointAtGui, then ClickHere.
    InputScript& ClickGui(Point where, std::string window, std::string what, Uint8 button = SDL_BUTTON_LEFT,
                          std::function<unsigned()> item = {});
    // The same on the text `label` as drawn in `window` (its `occurrence`-th place, top to bottom).
    InputScript& ClickLabel(std::string window, std::string label, size_t occurrence = 0);

    // --- Playing -----------------------------------------------------------------------------------------
    // Once per frame, from the frame hook. True when every action has run, or the script failed.
    bool Step();
    bool Failed() const { return m_failed; }
    bool Done() const { return m_actions.empty() || m_failed; }
    // Drops what is left to play and forgets a failure: the script can be filled again.
    void Reset() {
        m_actions.clear();
        m_failed = false;
    }

private:
    // An action runs once per frame until it returns true; the next one then runs in the same frame.
    // Actions capture the script: it stays where it was made while it plays.
    using Action = std::function<bool()>;
    InputScript& Add(Action action);
    void Fail(const std::string& what);

    RealInput& m_input;
    Failure m_failure;
    std::deque<Action> m_actions;
    bool m_failed = false;
};
