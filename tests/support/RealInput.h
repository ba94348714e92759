#pragma once
// Input as a person gives it: the X server's test extension moves the real pointer (or it is warped:
// PointerMoves), presses and holds the real mouse buttons and keys, and turns the wheel, over the game's own window. The game reads it
// through SDL's own event path, exactly as it reads a player's.
//
// It talks to the X server over a connection of its own and never waits for the game: each call is sent
// and synced, so its events wait for the game at the X server when the call returns, and the game reads
// them at its next event poll (an activity's, in the next frame). Call it from the engine's frame hook,
// on the game's thread, and let frames pass between an action and the check of what it did.
//
// The display's one pointer and keyboard are shared by every window on it: no other program may put
// windows on the same display while it is used (the tests that use it run alone).
#include <SDL.h>
#include <glm/vec2.hpp>

#include <functional>
#include <set>
#include <string>

struct _XDisplay;

// How the pointer is moved to a point: by the test extension's absolute motion, which the X server
// handles as the motion of a device (raw motion with it), or by a warp, as xdotool's "mousemove" moves it
// (and, we expect, some remote desktops), which the windows see as motion but which makes no raw motion.
enum class PointerMoves { TEST_EXTENSION, WARP };

class RealInput {
public:
    // Told what went wrong: no X server or no test extension, a key it cannot type, a point outside
    // the window.
    using Failure = std::function<void(const std::string&)>;

    RealInput(SDL_Window* window, Failure failure, PointerMoves moves = PointerMoves::TEST_EXTENSION);
    // Lets go of every button and key still held, so the next user of the display starts clean.
    ~RealInput();
    RealInput(const RealInput&) = delete;
    RealInput& operator=(const RealInput&) = delete;

    bool Ready() const { return m_display != nullptr; }

    // Raises the window and gives it the keyboard, as a click on its frame would.
    void Focus();
    // The window's size as the X server has it now (a resize asked of SDL lands a little later).
    glm::ivec2 WindowSize() const;
    bool Inside(glm::vec2 pixel) const;

    // Moves the pointer to a pixel of the window, counted from its top-left corner. A point outside the
    // window is a failure, and the pointer stays where it was.
    bool MoveTo(glm::vec2 pixel);
    glm::vec2 Pointer() const { return m_pointer; }

    // SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE or SDL_BUTTON_RIGHT, held until released.
    void Press(Uint8 button);
    void Release(Uint8 button);
    // Wheel notches: positive turned away from the user (SDL reports y > 0), negative toward.
    void Wheel(int notches);

    // The keys the game knows: F12, Escape, Space, W/A/S/D, the arrows and both Ctrl keys.
    void KeyDown(SDL_Scancode key);
    void KeyUp(SDL_Scancode key);

private:
    void Fail(const std::string& what) const;
    void Sync() const;
    unsigned KeyCode(SDL_Scancode key) const;

    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;  // the SDL window's X window
    Failure m_failure;
    PointerMoves m_moves;
    glm::vec2 m_pointer{-1.0f, -1.0f};
    std::set<Uint8> m_buttons;
    std::set<SDL_Scancode> m_keys;
};
