#pragma once
// A sheet of columns × rows frames of 16 × 16 pixels without an upload (texture id 0): enough for
// building maps, no GL context needed.
#include <memory>

#include "Engine/Types.h"
#include "Renderer/SpriteSheet.h"

inline std::shared_ptr<SpriteSheet> UnloadedSheet(i32 columns, i32 rows)
{
    return std::make_shared<SpriteSheet>("sheet.png", 0u, columns * 16, rows * 16, columns, rows);
}
