/*
 * Tests RecordReader, which reads numbers, booleans and paths at JSON pointers, checks them
 * against ranges and keeps its first error and a list of warnings. Most cases wrap one value as
 * {"v": value}, read "/v" with one accessor and compare the result or the exact error text. The
 * rest cover wrap warnings, printed bounds and reads made after an error.
 */
#include "Module/RecordReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Engine/Log.h"

using nlohmann::json;

namespace {

struct ReadCase {
    json value;            // stored under "/v"
    i64 expected;          // the value read, when there is no error
    std::string error;     // the whole error text, or empty
};

// Reads "/v" of {"v": value} with `read` and checks the outcome.
void Check(const std::vector<ReadCase>& cases, const std::function<i64(RecordReader&)>& read) {
    // Each case gets its own reader, since a reader keeps its first error. When an error is
    // expected, the returned value is not compared.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.value.dump());
        json doc = json::object();
        doc["v"] = c.value;
        RecordReader reader(doc);
        const i64 got = read(reader);
        if (c.error.empty()) {
            EXPECT_EQ(reader.Error(), std::nullopt);
            EXPECT_EQ(got, c.expected);
        } else {
            EXPECT_EQ(reader.Error(), c.error);
        }
    }
}

// Integers keep their low 16 bits: 70000 is 65536 + 4464, so it reads as 4464, and -1 reads as
// 65535. Reals are truncated but must already fit, so 65536.0 and -1.5 fail.
TEST(RecordReader, AmmoKeepsTheLowBitsOfIntegersAndChecksReals) {
    Check(
        {
            {40, 40, ""},
            {65535, 65535, ""},
            {65536, 0, ""},
            {70000, 4464, ""},
            {-1, 65535, ""},
            {json(18446744073709551615ull), 65535, ""},
            {12.9, 12, ""},
            {true, 1, ""},
            {65536.0, 0, "/v: value out of range"},
            {-0.5, 0, ""},  // truncated toward zero
            {-1.5, 0, "/v: value out of range"},
            {"40", 0, "/v: expected a number"},
            {nullptr, 0, "/v: expected a number"},
        },
        [](RecordReader& r) { return r.LowBits16("/v"); });
}

// The range check comes before the bounds: 1e12 reports out of range, and 4096.7 truncates to 4096
// before the bound is tested.
TEST(RecordReader, IntegersOutsideTheirBoundsNameTheBound) {
    Check(
        {
            {0, 0, "/v: must be between 1 and 4096"},
            {4096, 4096, ""},
            {4096.7, 4096, ""},
            {4097, 0, "/v: must be between 1 and 4096"},
            {1e12, 0, "/v: value out of range"},
            {1e30, 0, "/v: value out of range"},
        },
        [](RecordReader& r) { return r.Int("/v", 1, 4096); });
    // -2.5 truncates to -2, which is still below 0; false reads as 0.
    Check(
        {
            {-2.5, 0, "/v: must be at least 0"},
            {2147483647, 2147483647, ""},
            {2147483648.0, 0, "/v: value out of range"},
            {false, 0, ""},
        },
        [](RecordReader& r) { return r.Int("/v", 0); });
    // Without bounds, the accepted range is that of a 32-bit signed integer.
    Check({{-2147483648LL, -2147483648LL, ""}, {-2147483649LL, 0, "/v: value out of range"}},
          [](RecordReader& r) { return r.Int("/v"); });
}

// 1e-30 is above zero and passes, then the cast to i64 makes it 0; 1e39 is beyond what a float
// holds.
TEST(RecordReader, PositiveRefusesZeroNegativeAndHugeValues) {
    Check(
        {
            {1.5, 1, ""},
            {1e-30, 0, ""},
            {0, 0, "/v: must be greater than 0"},
            {-1.0, 0, "/v: must be greater than 0"},
            {1e39, 0, "/v: value out of range"},
        },
        [](RecordReader& r) { return static_cast<i64>(r.Positive("/v")); });
}

TEST(RecordReader, FloatsOutsideTheirBoundsNameTheBound) {
    // Read as thousandths, so that fractions show.
    const auto milli = [](float v) { return static_cast<i64>(std::lround(v * 1000.0f)); };
    // 1e-30 and 3e38 fit a float and fail on the bounds; 1e39 does not fit and fails on range
    // first.
    Check(
        {
            {0.01, 10, ""},
            {1000, 1000000, ""},
            {1e-30, 0, "/v: must be between 0.01 and 1000"},
            {3e38, 0, "/v: must be between 0.01 and 1000"},
            {-1, 0, "/v: must be between 0.01 and 1000"},
            {1e39, 0, "/v: value out of range"},
            {"1", 0, "/v: expected a number"},
        },
        [&](RecordReader& r) { return milli(r.Float("/v", 0.01f, 1000.0f)); });
    Check({{0, 0, ""}, {1e6, 1000000000, ""}, {-0.5, 0, "/v: must be at least 0"}},
          [&](RecordReader& r) { return milli(r.Float("/v", 0.0f)); });
    // 100.5 fails on the maximum, while 0 and -3e38 fail as not greater than 0.
    Check(
        {
            {100, 100000, ""},
            {100.5, 0, "/v: must be at most 100"},
            {0, 0, "/v: must be greater than 0"},
            {-3e38, 0, "/v: must be greater than 0"},
        },
        [&](RecordReader& r) { return milli(r.Positive("/v", 100.0f)); });
}

// A count that keeps its low 16 bits is kept, but the modder learns what became of it.
TEST(RecordReader, AmmoThatLosesBitsLeavesAWarning) {
    struct Case {
        json value;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {40, {}},
        {65535, {}},
        {json(65535u), {}},
        {65536, {"/v: 65536 does not fit in 16 bits, kept as 0"}},
        {-1, {"/v: -1 does not fit in 16 bits, kept as 65535"}},
        {json(18446744073709551615ull), {"/v: 18446744073709551615 does not fit in 16 bits, kept as 65535"}},
        {12.9, {}},
    };
    // Only an integer whose value changes leaves a warning; 65535, signed or unsigned, and the
    // truncated real 12.9 leave none.
    for (const Case& c : cases) {
        const json doc = {{"v", c.value}};
        RecordReader reader(doc);
        reader.LowBits16("/v");
        EXPECT_EQ(reader.Warnings(), c.warnings) << c.value.dump();
        // The capture starts after the read, so its text is only what LogWarnings writes, with one
        // prefixed line per warning.
        LogCapture log;
        reader.LogWarnings("Items/RangedWeapons/bow.json");
        std::string expected;
        for (const std::string& w : c.warnings) expected += "MOD WARN: Items/RangedWeapons/bow.json: " + w + "\n";
        EXPECT_EQ(log.Text(), expected);
    }
}

// Bounds print without trailing zeros and switch to exponent form at 1e38.
TEST(RecordReader, BoundsReadAsWritten) {
    EXPECT_EQ(BoundText(0.01f), "0.01");
    EXPECT_EQ(BoundText(1000000.0f), "1000000");
    EXPECT_EQ(BoundText(-2e6), "-2000000");
    EXPECT_EQ(BoundText(1e38f), "1e+38");
    EXPECT_EQ(BoundText(16777216), "16777216");
}

// After "/a" fails, "/b" returns 0 and leaves the error unchanged, even though 1e39 would fail by
// itself.
TEST(RecordReader, FirstErrorIsKeptAndLaterReadsGiveDefaults) {
    const json doc = {{"a", "text"}, {"b", 1e39}, {"c", 5}};
    RecordReader reader(doc);
    EXPECT_EQ(reader.Number<u32>("/a"), 0u);
    EXPECT_EQ(reader.Float("/b"), 0.0f);
    EXPECT_EQ(reader.Int("/c"), 0);  // a valid value, read after the error
    EXPECT_EQ(reader.Error(), "/a: expected a number");

    const json paths_doc = {{"q", "res/x.png"}, {"b", 1}};
    RecordReader paths(paths_doc);
    EXPECT_EQ(paths.Path("/q"), "res/x.png");
    EXPECT_EQ(paths.Error(), std::nullopt);
    EXPECT_EQ(paths.Bool("/b"), false);
    EXPECT_EQ(paths.Error(), "/b: expected true or false");
    // A path error has no pointer prefix, only the message and the path.
    const json outside_doc = {{"p", "../x.png"}};
    RecordReader outside(outside_doc);
    EXPECT_EQ(outside.Path("/p"), "");
    EXPECT_EQ(outside.Error(), "path outside module: ../x.png");
}

}  // namespace
