/*
 * Checks ReadImageHeader on in-memory byte strings: each case wraps its bytes in an SDL read
 * stream, reads the header under the case's path, and compares either the error text or the format
 * and claimed size.
 */
#include "Renderer/ImageHeader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ImageHeaders.h"

namespace {

// The size each format's header claims, read without decoding a pixel; files whose header cannot be
// read say why. The path only lends its extension (TGA has no signature). An empty file, which memory
// cannot stand for, is in Texture_test.
TEST(ImageHeader, ReadsTheClaimedSizeOfEachFormat) {
    // Width and height are i64, so a PNG claim of 0xFFFFFFFF compares without wrapping.
    struct Case {
        const char* name;
        std::string path;
        std::string bytes;
        ImageFormat format;
        i64 width, height;
        std::string error;  // empty when the header reads
    };
    // Sizes far beyond any texture limit are expected to read, since only the header is checked; a
    // BMP's negative height, meaning top row first, comes back as a positive 9; TGA is recognised
    // only by a .tga extension in either letter case, so a.tga.txt is rejected like text or a GIF;
    // the rejected cases name format PNG, but it is never compared.
    const Case cases[] = {
        {"PNG", "a.png", imgbytes::PngHeader(70000, 2000000000), ImageFormat::PNG, 70000, 2000000000, ""},
        {"PNG of the largest claim", "a.png", imgbytes::PngHeader(0xFFFFFFFF, 1), ImageFormat::PNG, 0xFFFFFFFF, 1, ""},
        {"PNG under another name", "a.dat", imgbytes::PngHeader(3, 2), ImageFormat::PNG, 3, 2, ""},
        {"JPEG after an APP0 segment", "a.jpg", imgbytes::JpegHeader(65000, 640), ImageFormat::JPEG, 65000, 640, ""},
        {"BMP", "a.bmp", imgbytes::BmpHeader(40000, 30), ImageFormat::BMP, 40000, 30, ""},
        {"BMP stored top row first", "a.bmp", imgbytes::BmpHeader(7, -9), ImageFormat::BMP, 7, 9, ""},
        {"QOI", "a.qoi", imgbytes::Qoi(100000, 3, 0, true), ImageFormat::QOI, 100000, 3, ""},
        {"TGA by its extension", "a.TGA", imgbytes::Tga(65535, 2, 0, true), ImageFormat::TGA, 65535, 2, ""},
        {"PNG cut in its IHDR", "a.png", imgbytes::PngHeader(4, 4).substr(0, 20), ImageFormat::PNG, 0, 0,
         "truncated or malformed PNG header"},
        {"PNG without IHDR first", "a.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIEND", 16) + std::string(8, 'x'),
         ImageFormat::PNG, 0, 0, "truncated or malformed PNG header"},
        {"JPEG cut in its frame header", "a.jpg", imgbytes::JpegHeader(4, 4).substr(0, 24), ImageFormat::JPEG, 0, 0,
         "truncated or malformed JPEG header"},
        {"JPEG scan before any frame", "a.jpg", std::string("\xFF\xD8\xFF\xDA\x00\x02", 6), ImageFormat::JPEG, 0, 0,
         "truncated or malformed JPEG header"},
        {"JPEG segment of a length below 2", "a.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), ImageFormat::JPEG, 0,
         0, "truncated or malformed JPEG header"},
        {"BMP cut short", "a.bmp", imgbytes::BmpHeader(4, 4).substr(0, 20), ImageFormat::BMP, 0, 0,
         "truncated or malformed BMP header"},
        {"QOI cut short", "a.qoi", imgbytes::Qoi(4, 4, 0, true).substr(0, 9), ImageFormat::QOI, 0, 0,
         "truncated or malformed QOI header"},
        {"TGA cut short", "a.tga", imgbytes::Tga(4, 4, 0, true).substr(0, 10), ImageFormat::TGA, 0, 0,
         "truncated or malformed TGA header"},
        {"text", "a.png", "just some text", ImageFormat::PNG, 0, 0, "not a PNG, JPEG, BMP, QOI or TGA image"},
        {"a GIF", "a.gif", "GIF89a\x10\x00\x10\x00", ImageFormat::PNG, 0, 0, "not a PNG, JPEG, BMP, QOI or TGA image"},
        {"TGA under another name", "a.tga.txt", imgbytes::Tga(2, 2, 0), ImageFormat::PNG, 0, 0,
         "not a PNG, JPEG, BMP, QOI or TGA image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SDL_RWFromConstMem takes an int size and reads the case's string in place, so the stream
        // is closed at the end of each pass while that string is still alive.
        SDL_RWops* source = SDL_RWFromConstMem(c.bytes.data(), static_cast<int>(c.bytes.size()));
        ASSERT_NE(source, nullptr);
        ImageHeader header;
        const std::optional<std::string> error = ReadImageHeader(source, c.path, header);
        SDL_RWclose(source);
        // value_or turns no error into an empty string, so one comparison covers both the success
        // cases, whose error field is empty, and the exact message of each failure.
        EXPECT_EQ(error.value_or(""), c.error);
        // After a failure the header's fields are not checked, which is why those cases leave
        // width and height at 0.
        if (!c.error.empty()) continue;
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
    }
}

}  // namespace
