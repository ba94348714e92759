#pragma once
// Opaque colours as ReadPixel and the renderers' instances spell them (0xAABBGGRR), shared so that the
// drawing tests can sit in one translation unit without each bringing its own copy.
#include "Engine/Types.h"

inline constexpr u32 BLACK = 0xFF000000;
inline constexpr u32 WHITE = 0xFFFFFFFF;
inline constexpr u32 RED = 0xFF0000FF;
inline constexpr u32 GREEN = 0xFF00FF00;
inline constexpr u32 BLUE = 0xFFFF0000;
inline constexpr u32 YELLOW = 0xFF00FFFF;
