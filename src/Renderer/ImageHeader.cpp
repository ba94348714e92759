/*
 * Reads an image's format and pixel size from the start of its stream without decoding the image.
 * PNG, JPEG, BMP and QOI are recognised by their leading bytes, tried in that order. TGA is chosen
 * only from a .tga extension, after all the others fail. Fixed-layout headers come from one
 * 26-byte read, while JPEG is walked segment by segment. A failure comes back as message text;
 * success returns an empty optional with out filled.
 */
#include "Renderer/ImageHeader.h"

#include <SDL_stdinc.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

// True only when all n bytes arrived; a short read counts as a failure.
bool ReadBytes(SDL_RWops* source, u8* out, size_t n) { return SDL_RWread(source, out, 1, n) == n; }

u32 BigEndian(const u8* p, int bytes) {
    u32 v = 0;
    // The bytes 0x01 0x02 give 0x0102, which is 258.
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

u32 LittleEndian(const u8* p, int bytes) {
    u32 v = 0;
    // Reads from the last byte down: the bytes 0x01 0x02 give 0x0201, which is 513.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

std::string Malformed(ImageFormat format) {
    return std::string("truncated or malformed ") + ImageFormatName(format) + " header";
}

bool IsTgaPath(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Lower-cased, so ".TGA" matches too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".tga";
}

// The first frame header (SOF0 to SOF15, but not DHT, JPG or DAC, which share the range) gives the size;
// every segment before it is skipped by its length.
bool ReadJpegSize(SDL_RWops* source, ImageHeader& out) {
    for (;;) {
        u8 byte = 0;
        if (!ReadBytes(source, &byte, 1) || byte != 0xFF) return false;
        u8 marker = 0xFF;
        // Any number of 0xFF fill bytes may come before the marker byte.
        while (marker == 0xFF)
            if (!ReadBytes(source, &marker, 1)) return false;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
        u8 length_bytes[2];
        if (!ReadBytes(source, length_bytes, 2)) return false;
        // The length counts its own two bytes, which is why the seek below moves by length - 2.
        const u32 length = BigEndian(length_bytes, 2);
        if (length < 2) return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            u8 sof[5];
            if (length < 7 || !ReadBytes(source, sof, 5)) return false;
            // The frame header starts with one precision byte, then gives height before width.
            out.height = BigEndian(sof + 1, 2);
            out.width = BigEndian(sof + 3, 2);
            return true;
        }
        if (SDL_RWseek(source, length - 2, RW_SEEK_CUR) < 0) return false;
    }
}

}  // namespace

const char* ImageFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::PNG: return "PNG";
        case ImageFormat::JPEG: return "JPEG";
        case ImageFormat::BMP: return "BMP";
        case ImageFormat::QOI: return "QOI";
        case ImageFormat::TGA: return "TGA";
    }
    return "?";
}

std::optional<std::string> ReadImageHeader(SDL_RWops* source, const std::string& path, ImageHeader& out) {
    // Long enough for every fixed header here: PNG's signature and IHDR (24), TGA (18), BMP up to its
    // height (26).
    u8 head[26] = {};
    // Rewinds first, so a stream that has already been read from is still inspected from its
    // start.
    if (SDL_RWseek(source, 0, RW_SEEK_SET) < 0) return std::string("cannot read the file");
    const size_t got = SDL_RWread(source, head, 1, sizeof head);
    if (got == 0) return std::string("empty file");

    static const u8 PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (got >= 8 && std::memcmp(head, PNG_SIGNATURE, 8) == 0) {
        out.format = ImageFormat::PNG;
        // The IHDR chunk must come first: its type is at offset 12, and width and height follow at
        // 16 and 20.
        if (got < 24 || std::memcmp(head + 12, "IHDR", 4) != 0) return Malformed(out.format);
        out.width = BigEndian(head + 16, 4);
        out.height = BigEndian(head + 20, 4);
        return std::nullopt;
    }
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        out.format = ImageFormat::JPEG;
        // Rereads the stream from its start instead of using the buffer, since JPEG segments have
        // no fixed offsets.
        if (SDL_RWseek(source, 0, RW_SEEK_SET) < 0 || !ReadJpegSize(source, out)) return Malformed(out.format);
        return std::nullopt;
    }
    if (got >= 2 && head[0] == 'B' && head[1] == 'M') {
        out.format = ImageFormat::BMP;
        if (got < 26) return Malformed(out.format);
        // The 4-byte field at offset 14 is the size of the info header.
        if (LittleEndian(head + 14, 4) == 12) {  // the old OS/2 header: 16-bit sizes
            out.width = LittleEndian(head + 18, 2);
            out.height = LittleEndian(head + 20, 2);
        } else {
            out.width = static_cast<i32>(LittleEndian(head + 18, 4));
            // A negative height is a picture stored top row first.
            const i64 height = static_cast<i32>(LittleEndian(head + 22, 4));
            // Kept as i64 so that negating the smallest i32 cannot overflow.
            out.height = height < 0 ? -height : height;
        }
        return std::nullopt;
    }
    if (got >= 4 && std::memcmp(head, "qoif", 4) == 0) {
        out.format = ImageFormat::QOI;
        if (got < 12) return Malformed(out.format);
        out.width = BigEndian(head + 4, 4);
        out.height = BigEndian(head + 8, 4);
        return std::nullopt;
    }
    // Reached only when no signature matched, so a PNG file named .tga is still read as PNG.
    if (IsTgaPath(path)) {
        out.format = ImageFormat::TGA;
        if (got < 18) return Malformed(out.format);
        out.width = LittleEndian(head + 12, 2);
        out.height = LittleEndian(head + 14, 2);
        return std::nullopt;
    }
    return std::string("not a PNG, JPEG, BMP, QOI or TGA image");
}
