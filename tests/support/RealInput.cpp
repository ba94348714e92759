/*
 * Sends input to the game's X window through a second X connection, using the XTest extension, or
 * XWarpPointer for warped moves. The constructor finds the window's X id through SDL and checks
 * for the extension. If either is missing, it reports through the failure callback and leaves the
 * connection null, after which every sender returns early. Each sender syncs, and held buttons and
 * keys are kept in sets so the destructor can let them go.
 */
#include "support/RealInput.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>

namespace {

// Only these scancodes map to a keysym; any other gives NoSymbol, which KeyCode turns into 0.
KeySym KeySymOf(SDL_Scancode key) {
    switch (key) {
        case SDL_SCANCODE_F12: return XK_F12;
        case SDL_SCANCODE_ESCAPE: return XK_Escape;
        case SDL_SCANCODE_SPACE: return XK_space;
        case SDL_SCANCODE_W: return XK_w;
        case SDL_SCANCODE_A: return XK_a;
        case SDL_SCANCODE_S: return XK_s;
        case SDL_SCANCODE_D: return XK_d;
        case SDL_SCANCODE_UP: return XK_Up;
        case SDL_SCANCODE_DOWN: return XK_Down;
        case SDL_SCANCODE_LEFT: return XK_Left;
        case SDL_SCANCODE_RIGHT: return XK_Right;
        case SDL_SCANCODE_LCTRL: return XK_Control_L;
        case SDL_SCANCODE_RCTRL: return XK_Control_R;
        default: return NoSymbol;
    }
}

// X numbers the buttons left 1, middle 2, right 3, as SDL does.
unsigned XButton(Uint8 button) { return button; }

}  // namespace

RealInput::RealInput(SDL_Window* window, Failure failure, PointerMoves moves) : m_failure(std::move(failure)), m_moves(moves) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version written into info first.
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        Fail("the game's window is not an X window");
        return;
    }
    // nullptr opens the display named by the DISPLAY environment variable.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Fail("no X server to send input through");
        return;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        // Closed here because m_display is not yet set, so the destructor would not close it.
        XCloseDisplay(display);
        Fail("the X server has no test extension");
        return;
    }
    // Stored only after every check has passed, so Ready is false after any failure.
    m_display = display;
    m_window = info.info.x11.window;
}

RealInput::~RealInput() {
    if (m_display == nullptr) return;
    // Lets go of what the sets still record, then syncs so the releases reach the server before
    // the connection closes.
    for (const Uint8 button : m_buttons) XTestFakeButtonEvent(m_display, XButton(button), False, CurrentTime);
    for (const SDL_Scancode key : m_keys) XTestFakeKeyEvent(m_display, KeyCode(key), False, CurrentTime);
    Sync();
    XCloseDisplay(m_display);
}

void RealInput::Fail(const std::string& what) const {
    if (m_failure) m_failure(what);
}

void RealInput::Sync() const { XSync(m_display, False); }

void RealInput::Focus() {
    if (m_display == nullptr) return;
    XWindowAttributes attributes;
    // Only a window on screen can take the keyboard; asking for another is an X protocol error.
    if (!XGetWindowAttributes(m_display, m_window, &attributes) || attributes.map_state != IsViewable) {
        Fail("the game's window is not on screen");
        return;
    }
    XRaiseWindow(m_display, m_window);
    XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
    Sync();
}

glm::ivec2 RealInput::WindowSize() const {
    XWindowAttributes attributes;
    // {0, 0} when there is no connection or the query fails, so Inside is then false for every
    // pixel.
    if (m_display == nullptr || !XGetWindowAttributes(m_display, m_window, &attributes)) return {0, 0};
    return {attributes.width, attributes.height};
}

bool RealInput::Inside(glm::vec2 pixel) const {
    const glm::ivec2 size = WindowSize();
    // Rounded to the nearest pixel: in an 800-wide window, 799.4 becomes x 799 and is inside,
    // while 799.6 becomes 800 and is outside.
    const long x = std::lround(pixel.x), y = std::lround(pixel.y);
    return x >= 0 && y >= 0 && x < size.x && y < size.y;
}

bool RealInput::MoveTo(glm::vec2 pixel) {
    if (m_display == nullptr) return false;
    // NaN and infinities are refused before lround would be asked to round them.
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y) || !Inside(pixel)) {
        const glm::ivec2 size = WindowSize();
        Fail("pointer move to (" + std::to_string(pixel.x) + ", " + std::to_string(pixel.y) + ") outside the " +
             std::to_string(size.x) + " x " + std::to_string(size.y) + " window");
        return false;
    }
    const int x = static_cast<int>(std::lround(pixel.x)), y = static_cast<int>(std::lround(pixel.y));
    m_pointer = {static_cast<float>(x), static_cast<float>(y)};
    if (m_moves == PointerMoves::WARP) {
        XWarpPointer(m_display, None, m_window, 0, 0, 0, 0, x, y);
        Sync();
        return true;
    }
    int root_x = 0, root_y = 0;
    Window child = 0;
    const int screen = DefaultScreen(m_display);
    // The test extension's motion takes screen coordinates, so the window pixel is first
    // translated to the root window.
    XTranslateCoordinates(m_display, m_window, RootWindow(m_display, screen), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(m_display, screen, root_x, root_y, CurrentTime);
    Sync();
    return true;
}

void RealInput::Press(Uint8 button) {
    if (m_display == nullptr) return;
    XTestFakeButtonEvent(m_display, XButton(button), True, CurrentTime);
    Sync();
    // A set, so pressing twice and releasing once leaves no entry.
    m_buttons.insert(button);
}

void RealInput::Release(Uint8 button) {
    if (m_display == nullptr) return;
    XTestFakeButtonEvent(m_display, XButton(button), False, CurrentTime);
    Sync();
    m_buttons.erase(button);
}

void RealInput::Wheel(int notches) {
    if (m_display == nullptr) return;
    // X reports each wheel notch as a click of button 4 (away from the user) or 5 (toward).
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    }
    Sync();
}

unsigned RealInput::KeyCode(SDL_Scancode key) const {
    const KeySym sym = KeySymOf(key);
    // XKeysymToKeycode also gives 0 for a keysym the keyboard map lacks, so both cases read as no
    // key.
    return sym == NoSymbol ? 0 : XKeysymToKeycode(m_display, sym);
}

void RealInput::KeyDown(SDL_Scancode key) {
    if (m_display == nullptr) return;
    const unsigned code = KeyCode(key);
    if (code == 0) {
        Fail(std::string("no key to press for ") + SDL_GetScancodeName(key));
        return;
    }
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    Sync();
    m_keys.insert(key);
}

void RealInput::KeyUp(SDL_Scancode key) {
    if (m_display == nullptr) return;
    const unsigned code = KeyCode(key);
    // A key KeyDown could not press is never in m_keys, and this returns without a failure.
    if (code == 0) return;
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    Sync();
    m_keys.erase(key);
}
