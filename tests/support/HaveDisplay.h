#pragma once
// Whether an X display is there to open windows on: the tests that need a real window skip without one.
#include <cstdlib>

inline bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}
