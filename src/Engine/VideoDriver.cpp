/*
 * Decides whether the driver SDL picked draws nowhere without having been asked for, and logs
 * which remedy fits: a DISPLAY that was set but failed, or none set at all.
 */
#include "Engine/VideoDriver.h"

#include <string_view>

#include "Engine/Log.h"

bool IsUnrequestedWindowlessDriver(const char* driver, const char* requested) {
    // Any non-empty request wins, even a windowless one: SDL_VIDEODRIVER=dummy returns false here.
    if (requested != nullptr && *requested != '\0') return false;
    // No driver at all counts as windowless.
    if (driver == nullptr) return true;
    const std::string_view name(driver);
    return name == "offscreen" || name == "dummy";
}

void LogNoDisplay(const char* driver, const char* display) {
    // A null driver is printed as an empty name so the format never receives a null pointer.
    const char* shown = driver != nullptr ? driver : "";
    if (display != nullptr && *display != '\0') {
        Log("ENGINE ERROR: No display to open a window on: the display \"%s\" that DISPLAY names could not be opened, "
            "and SDL fell back to its \"%s\" video driver, which shows nothing (start its X server or set DISPLAY to a "
            "display that runs, or choose a driver with SDL_VIDEODRIVER)\n",
            display, shown);
    } else {
        Log("ENGINE ERROR: No display to open a window on: SDL fell back to its \"%s\" video driver, which shows "
            "nothing (set DISPLAY, or choose a driver with SDL_VIDEODRIVER)\n",
            shown);
    }
}
