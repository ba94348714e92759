#pragma once
// Every colour is one 32-bit word read as 0xAABBGGRR: the bytes in memory are R, G, B, A, which the
// renderers hand to the GPU as four normalised unsigned bytes. 0xFF0000FF is opaque red.
//
// HexToColor and the palette are constexpr, so the palette is ready before any other static
// initialiser might read it.
#include <string_view>

#include "Engine/Types.h"

namespace color_detail {

constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one byte the way the C library's "%2hhx" conversion does: leading white space is skipped
// and does not count toward the width of two, an optional sign is allowed (a minus negates modulo
// 256), and a "0x" prefix is swallowed after its "0" (so "0x" reads as 0 and the x is gone). The
// text ends at its first NUL, as a C string would. Returns -1 when the conversion fails.
struct ByteScanner {
    std::string_view text;
    std::size_t pos = 0;

    constexpr int Peek() const { return pos < text.size() && text[pos] != '\0' ? static_cast<unsigned char>(text[pos]) : -1; }

    constexpr int ReadByte() {
        while (Peek() != -1 && IsSpace(static_cast<char>(Peek()))) ++pos;
        if (Peek() == -1) return -1;

        int width = 2;
        bool negative = false;
        int c = Peek();
        if (c == '+' || c == '-') {
            negative = c == '-';
            --width;
            ++pos;
            c = Peek();
        }
        unsigned value = 0;
        int digits = 0;
        if (width != 0 && c == '0') {
            --width;
            ++digits;
            ++pos;
            c = Peek();
            if (width != 0 && (c == 'x' || c == 'X')) {
                --width;
                ++pos;
                c = Peek();
            }
        }
        while (c != -1 && width != 0 && HexDigit(static_cast<char>(c)) >= 0) {
            value = value * 16u + static_cast<unsigned>(HexDigit(static_cast<char>(c)));
            ++digits;
            --width;
            ++pos;
            c = Peek();
        }
        if (digits == 0) return -1;
        return static_cast<int>((negative ? 0u - value : value) & 0xFFu);
    }
};

}  // namespace color_detail

// Parses "rrggbb" (either case) into an opaque colour word. Texts of five characters or fewer give
// opaque white. Reading stops at the first byte that cannot be read, and the bytes not yet read stay
// 0xFF; characters after the third byte are ignored. A leading '#' is not accepted.
constexpr u32 HexToColor(std::string_view text) {
    u32 color = 0xFFFFFFFFu;
    if (text.size() <= 5) return color;
    color_detail::ByteScanner scanner{text};
    for (int i = 0; i < 3; ++i) {
        const int byte = scanner.ReadByte();
        if (byte < 0) break;
        const int shift = 8 * i;
        color = (color & ~(0xFFu << shift)) | (static_cast<u32>(byte) << shift);
    }
    return color;
}

inline constexpr u32 PALETTE_1 = HexToColor("f000ff");
inline constexpr u32 PALETTE_2 = HexToColor("fd2bff");
inline constexpr u32 PALETTE_3 = HexToColor("c202d3");
inline constexpr u32 PALETTE_4 = HexToColor("5e0fff");
inline constexpr u32 PALETTE_5 = HexToColor("1905d9");
inline constexpr u32 PALETTE_6 = HexToColor("74ee15");
inline constexpr u32 PALETTE_7 = HexToColor("4deeea");
inline constexpr u32 PALETTE_8 = HexToColor("ffe700");
