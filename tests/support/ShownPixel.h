#pragma once
// What a window shows on the screen, read back from the X server: the picture the last buffer swap
// presented, which OpenGL itself cannot read back from a software context.
#include <SDL.h>

#include "Engine/Types.h"

// The pixel at (x, y) from the window's top-left as RGBA bytes (red in the lowest byte, alpha 255);
// 0 when the window is not an X11 window or cannot be read.
u32 ShownPixel(SDL_Window* window, int x, int y);
