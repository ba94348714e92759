#pragma once
// Reading a texture's image back from the GPU, for work done once on a texture's whole content (the
// battle map's overview is baked from its sheets this way). Needs the GL context.
#include <vector>

#include "Engine/Types.h"

class Texture;

// The texels of level 0 as RGBA bytes in memory order (0xAABBGGRR words), row 0 first; empty for a
// texture without an upload (id 0).
std::vector<u32> ReadTexturePixels(const Texture& texture);
