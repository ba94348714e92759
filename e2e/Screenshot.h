#pragma once
// Screenshots of what the last frame drew (the back buffer, before the next swap presents it).
#include <string>

struct ScreenshotResult {
    bool saved = false;
    unsigned distinct_colours = 0;  // in a sample of the pixels; 1 means a uniform picture
    std::string error;
};

// Reads the window's back buffer and writes it as a PNG; counts the distinct colours on the way.
ScreenshotResult SaveScreenshot(int width, int height, const std::string& path);
