#pragma once
// Key edges the game acts on (F12, Escape, ...) come from SDL key events, not from the GUI's key
// state: a key held across frames produces repeat events, and only the first press counts.
#include <SDL.h>

inline bool IsKeyPress(const SDL_Event& event, SDL_Scancode key) {
    return event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.scancode == key;
}
