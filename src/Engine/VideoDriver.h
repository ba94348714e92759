#pragma once
// Whether the video driver SDL started shows the player a window. Without a display SDL falls back to a
// driver that draws nowhere (its off-screen or dummy driver): the game would run invisibly, burning CPU.
// Asked for by name (SDL_VIDEODRIVER), such a driver is what the user wants and is accepted.

// True when `driver` (SDL_GetCurrentVideoDriver; null when none) draws nowhere and `requested` (the
// SDL_VIDEODRIVER setting; null or empty when unset) did not ask for a driver: the game must not start.
bool IsUnrequestedWindowlessDriver(const char* driver, const char* requested);
