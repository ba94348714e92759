#pragma once
// The first bytes of image files that claim a size: each holds the header an image reader looks at and
// nothing after it (so a decoder that believed the claim would allocate for it and then find no pixels),
// or, for the small formats, a whole tiny image.
#include <string>

#include "Engine/Types.h"

namespace imgbytes {

inline void PutBE(std::string& out, u32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutLE(std::string& out, u32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Signature and IHDR chunk.
inline std::string PngHeader(u32 width, u32 height) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    PutBE(out, 13, 4);
    out += "IHDR";
    PutBE(out, width, 4);
    PutBE(out, height, 4);
    out += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    PutBE(out, 0, 4);                               // a CRC nobody checks before the size
    return out;
}

// Start of image, an APP0 segment to skip, and a baseline frame header.
inline std::string JpegHeader(u16 width, u16 height) {
    std::string out("\xFF\xD8", 2);
    out += std::string("\xFF\xE0", 2);
    PutBE(out, 16, 2);
    out += std::string("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14);
    out += std::string("\xFF\xC0", 2);
    PutBE(out, 11, 2);
    out.push_back(8);
    PutBE(out, height, 2);
    PutBE(out, width, 2);
    out += std::string("\x01\x01\x11\x00", 4);
    return out;
}

// File header and the start of a BITMAPINFOHEADER; a negative height is a picture stored top row first.
inline std::string BmpHeader(i32 width, i32 height) {
    std::string out = "BM";
    PutLE(out, 54, 4);
    PutLE(out, 0, 4);
    PutLE(out, 54, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<u32>(width), 4);
    PutLE(out, static_cast<u32>(height), 4);
    PutLE(out, 1, 2);
    PutLE(out, 32, 2);
    return out;
}

// A QOI image of width × height pixels, each written out in full as opaque `rgb`, or only its header.
inline std::string Qoi(u32 width, u32 height, u32 rgb, bool header_only = false) {
    std::string out = "qoif";
    PutBE(out, width, 4);
    PutBE(out, height, 4);
    out.push_back(4);  // RGBA
    out.push_back(0);  // sRGB
    if (header_only) return out;
    for (u32 i = 0; i < width * height; ++i) {
        out.push_back(static_cast<char>(0xFF));  // QOI_OP_RGBA
        out.push_back(static_cast<char>(rgb & 0xFF));
        out.push_back(static_cast<char>(rgb >> 8 & 0xFF));
        out.push_back(static_cast<char>(rgb >> 16 & 0xFF));
        out.push_back(static_cast<char>(0xFF));
    }
    out += std::string("\0\0\0\0\0\0\0\x01", 8);
    return out;
}

// An uncompressed 32-bit TGA of width × height opaque `rgb` pixels, top row first, or only its header.
inline std::string Tga(u16 width, u16 height, u32 rgb, bool header_only = false) {
    std::string out(12, '\0');
    out[2] = 2;  // uncompressed true colour
    PutLE(out, width, 2);
    PutLE(out, height, 2);
    out.push_back(32);
    out.push_back(0x28);  // 8 bits of alpha, top-left origin
    if (header_only) return out;
    for (u32 i = 0; i < u32{width} * height; ++i) {
        out.push_back(static_cast<char>(rgb >> 16 & 0xFF));  // B, G, R, A
        out.push_back(static_cast<char>(rgb >> 8 & 0xFF));
        out.push_back(static_cast<char>(rgb & 0xFF));
        out.push_back(static_cast<char>(0xFF));
    }
    return out;
}

}  // namespace imgbytes
