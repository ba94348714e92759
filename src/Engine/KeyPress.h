#pragma once
// Key edges the game acts on (F12, Escape) come from SDL key events, not from the GUI's key state, and
// act when the key is let go: a held key sends repeated key-downs, but one key-up per physical press.
#include <SDL.h>

inline bool IsKeyRelease(const SDL_Event& event, SDL_Scancode key) {
    return event.type == SDL_KEYUP && event.key.keysym.scancode == key;
}
