// Kept out of the unity batches (tests/CMakeLists.txt): Xlib's macros (None, Status, Bool, ...) must
// not reach other sources.
#include "support/ShownPixel.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

u32 ShownPixel(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const unsigned long rgb = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return 0xFF000000u | static_cast<u32>((rgb >> 16) & 0xFF) | static_cast<u32>(rgb & 0xFF00) |
           static_cast<u32>((rgb & 0xFF) << 16);
}
