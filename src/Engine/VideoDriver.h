#pragma once
// Whether the video driver SDL started shows the player a window. Without a display SDL falls back to a
// driver that draws nowhere (its off-screen or dummy driver): the game would run invisibly, burning CPU.
// Asked for by name (SDL_VIDEODRIVER), such a driver is what the user wants and is accepted.

// True when `driver` (SDL_GetCurrentVideoDriver; null when none) draws nowhere and `requested` (the
// SDL_VIDEODRIVER setting; null or empty when unset) did not ask for a driver: the game must not start.
bool IsUnrequestedWindowlessDriver(const char* driver, const char* requested);

// Says why the game cannot show its window, given the windowless `driver` SDL fell back to (null when
// none) and the DISPLAY setting (null or empty when unset): a display named but not opened (its X
// server gone, a stale setting) calls for another remedy than no display at all.
void LogNoDisplay(const char* driver, const char* display);
