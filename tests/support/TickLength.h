#pragma once
// The length in seconds of the tick the systems under test are stepped with: the game's 30 ticks a second.
inline constexpr float DT = 1.0f / 30.0f;
