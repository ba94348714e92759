#pragma once
// The size an image file claims, read from its header before anything is decoded. A decoder allocates
// what the header asks for before it reads a single row, so a file of a few bytes claiming 30000 × 30000
// pixels would take gigabytes; the caller checks the size first. Only formats whose size can be read
// this way are taken: PNG, JPEG, BMP, QOI, and TGA, which has no signature and is known by its ".tga"
// extension (as the image library itself knows it).
#include <SDL_rwops.h>

#include <optional>
#include <string>

#include "Engine/Types.h"

enum class ImageFormat { PNG, JPEG, BMP, QOI, TGA };

struct ImageHeader {
    ImageFormat format = ImageFormat::PNG;
    i64 width = 0;
    i64 height = 0;
};

// "PNG", "JPEG", "BMP", "QOI", "TGA".
const char* ImageFormatName(ImageFormat format);

// Reads the header from the start of `source` (left positioned anywhere). Nothing on success, else the
// reason: "empty file", "not a PNG, JPEG, BMP, QOI or TGA image", or "truncated or malformed <format>
// header". `path` only supplies the extension.
std::optional<std::string> ReadImageHeader(SDL_RWops* source, const std::string& path, ImageHeader& out);
