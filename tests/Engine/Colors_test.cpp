#include "Engine/Colors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Compile-time use: the palette is ready before any static initialiser runs.
static_assert(PALETTE_1 == 0xFFFF00F0u);
static_assert(HexToColor("12zz56") == 0xFFFFFF12u);

TEST(Colors, Palette) {
    const std::pair<u32, u32> cases[] = {
        {PALETTE_1, 0xFFFF00F0u}, {PALETTE_2, 0xFFFF2BFDu}, {PALETTE_3, 0xFFD302C2u}, {PALETTE_4, 0xFFFF0F5Eu},
        {PALETTE_5, 0xFFD90519u}, {PALETTE_6, 0xFF15EE74u}, {PALETTE_7, 0xFFEAEE4Du}, {PALETTE_8, 0xFF00E7FFu},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "PALETTE_" << i + 1;
}

struct HexCase {
    std::string text;
    u32 expected;
};

const HexCase kHexCases[] = {
    {"f000ff", 0xFFFF00F0u},
    {"F000FF", 0xFFFF00F0u},
    {"ffffff", 0xFFFFFFFFu},
    {"000000", 0xFF000000u},
    {"", 0xFFFFFFFFu},
    {"f000f", 0xFFFFFFFFu},
    {"00000", 0xFFFFFFFFu},
    {"#f000ff", 0xFFFFFFFFu},
    {"12zz56", 0xFFFFFF12u},
    {"f000fz", 0xFF0F00F0u},
    {"f000ff80", 0xFFFF00F0u},
    {" f000ff", 0xFFFF00F0u},      // white space before a byte is skipped
    {"f0 00\tff", 0xFFFF00F0u},
    {"1 2 3 4", 0xFF030201u},      // a byte may be one digit
    {"-10000", 0xFF0000FFu},       // a sign counts toward the two characters; minus wraps
    {"+f0000", 0xFF00000Fu},
    {"0x1234", 0xFF341200u},       // "0x" reads as 0 and swallows the x
    {"0xzzzz", 0xFFFFFF00u},
    {"-0x123", 0xFFFFFF00u},
    {"- 1234", 0xFFFFFFFFu},
    {"      ", 0xFFFFFFFFu},
    {std::string("12\0" "3456", 7), 0xFFFFFF12u},  // a C string ends at NUL
};

TEST(Colors, HexToColorCases) {
    for (const auto& c : kHexCases) EXPECT_EQ(HexToColor(c.text), c.expected) << '"' << c.text << '"';
}

u32 ScanfReference(const std::string& text) {
    if (text.size() <= 5) return 0xFFFFFFFFu;
    unsigned char bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::sscanf(text.c_str(), "%2hhx%2hhx%2hhx", &bytes[0], &bytes[1], &bytes[2]);
    return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 | static_cast<u32>(bytes[2]) << 16 | static_cast<u32>(bytes[3]) << 24;
}

// The parser stands in for the C library's "%2hhx%2hhx%2hhx" scan: compare them on awkward texts.
TEST(Colors, HexToColorMatchesTheCLibraryScan) {
    for (const auto& c : kHexCases) EXPECT_EQ(HexToColor(c.text), ScanfReference(c.text)) << '"' << c.text << '"';

    const std::string alphabet = std::string("0123456789abcdefABCDEFxX+- #\tzg\n") + '\0';
    std::mt19937 rng(12345);
    for (int i = 0; i < 20000; ++i) {
        std::string text(6 + rng() % 4, ' ');
        for (char& ch : text) ch = alphabet[rng() % alphabet.size()];
        ASSERT_EQ(HexToColor(text), ScanfReference(text)) << '"' << text << '"';
    }
}

}  // namespace
