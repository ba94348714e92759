/*
 * Tests ReadNumber, ReadString and ReadBool, which read the value a JSON pointer finds into a
 * typed target. Each returns an error text of the form "pointer: reason", or nothing on success.
 * The kRows table runs each JSON value through ReadNumber for nine target types via CheckCell.
 * CheckCell nests the value inside an array and an object and checks the error text; on failure it
 * also checks that the target still holds its Sentinel. The other tests cover error texts for bad
 * pointers, non-finite reals, and which JSON types the string and boolean readers accept.
 */
#include "Engine/JsonRead.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace {

using nlohmann::json;

// One JSON value read into every target type. A cell holds the expected value as text, "R" for
// "value out of range" or "T" for "expected a number".
struct Row {
    // The JSON text parsed as the value under test.
    const char* value;
    const char* i32_;
    const char* u32_;
    const char* u16_;
    const char* u8_;
    const char* i64_;
    const char* u64_;
    const char* float_;
    const char* double_;
    const char* bool_;
};

// A value goes into an integer target only within that target's range, and reals are truncated
// toward zero first: -0.5 into u32 reads 0, while -2.9 is out of range. A bool target takes only
// values that truncate to 0 or 1. 9223372036854775807.0 is the double 2^63, so u64 reads
// 9223372036854775808 and i64 is out of range. 1.8446744073709552e19 is 2^64, just past u64. 1e300
// and -1e39 overflow a float, while 1e-50 becomes 0.
const Row kRows[] = {
    // value                    i32           u32           u16      u8     i64                      u64                      float         double        bool
    {"0",                       "0",          "0",          "0",     "0",   "0",                     "0",                     "0",          "0",          "false"},
    {"1",                       "1",          "1",          "1",     "1",   "1",                     "1",                     "1",          "1",          "true"},
    {"300",                     "300",        "300",        "300",   "R",   "300",                   "300",                   "300",        "300",        "R"},
    {"-1",                      "-1",         "R",          "R",     "R",   "-1",                    "R",                     "-1",         "-1",         "R"},
    {"255",                     "255",        "255",        "255",   "255", "255",                   "255",                   "255",        "255",        "R"},
    {"256",                     "256",        "256",        "256",   "R",   "256",                   "256",                   "256",        "256",        "R"},
    {"65535",                   "65535",      "65535",      "65535", "R",   "65535",                 "65535",                 "65535",      "65535",      "R"},
    {"65536",                   "65536",      "65536",      "R",     "R",   "65536",                 "65536",                 "65536",      "65536",      "R"},
    {"2147483647",              "2147483647", "2147483647", "R",     "R",   "2147483647",            "2147483647",            "2147483647", "2147483647", "R"},
    {"2147483648",              "R",          "2147483648", "R",     "R",   "2147483648",            "2147483648",            "2147483648", "2147483648", "R"},
    {"-2147483648",             "-2147483648","R",          "R",     "R",   "-2147483648",           "R",                     "-2147483648","-2147483648","R"},
    {"-2147483649",             "R",          "R",          "R",     "R",   "-2147483649",           "R",                     "-2147483649","-2147483649","R"},
    {"4294967295",              "R",          "4294967295", "R",     "R",   "4294967295",            "4294967295",            "4294967295", "4294967295", "R"},
    {"4294967296",              "R",          "R",          "R",     "R",   "4294967296",            "4294967296",            "4294967296", "4294967296", "R"},
    {"-9223372036854775808",    "R",          "R",          "R",     "R",   "-9223372036854775808",  "R",                     "-9.2233720368547758e18", "-9.2233720368547758e18", "R"},
    {"18446744073709551615",    "R",          "R",          "R",     "R",   "R",                     "18446744073709551615",  "1.8446744073709552e19", "1.8446744073709552e19", "R"},
    // Reals are truncated toward zero for integer targets.
    {"2.9",                     "2",          "2",          "2",     "2",   "2",                     "2",                     "2.9",        "2.9",        "R"},
    {"-2.9",                    "-2",         "R",          "R",     "R",   "-2",                    "R",                     "-2.9",       "-2.9",       "R"},
    {"-0.5",                    "0",          "0",          "0",     "0",   "0",                     "0",                     "-0.5",       "-0.5",       "false"},
    {"0.75",                    "0",          "0",          "0",     "0",   "0",                     "0",                     "0.75",       "0.75",       "false"},
    {"1.5",                     "1",          "1",          "1",     "1",   "1",                     "1",                     "1.5",        "1.5",        "true"},
    {"255.99",                  "255",        "255",        "255",   "255", "255",                   "255",                   "255.99",     "255.99",     "R"},
    {"256.0",                   "256",        "256",        "256",   "R",   "256",                   "256",                   "256",        "256",        "R"},
    {"2147483647.9",            "2147483647", "2147483647", "R",     "R",   "2147483647",            "2147483647",            "2147483647.9","2147483647.9","R"},
    {"2147483648.0",            "R",          "2147483648", "R",     "R",   "2147483648",            "2147483648",            "2147483648", "2147483648", "R"},
    {"-2147483648.9",           "-2147483648","R",          "R",     "R",   "-2147483648",           "R",                     "-2147483648.9","-2147483648.9","R"},
    {"9223372036854775807.0",   "R",          "R",          "R",     "R",   "R",                     "9223372036854775808",   "9.223372036854775807e18", "9.223372036854775807e18", "R"},
    {"1.8446744073709552e19",   "R",          "R",          "R",     "R",   "R",                     "R",                     "1.8446744073709552e19", "1.8446744073709552e19", "R"},
    {"1e300",                   "R",          "R",          "R",     "R",   "R",                     "R",                     "R",          "1e300",      "R"},
    {"-1e39",                   "R",          "R",          "R",     "R",   "R",                     "R",                     "R",          "-1e39",      "R"},
    {"1e-50",                   "0",          "0",          "0",     "0",   "0",                     "0",                     "0",          "1e-50",      "false"},
    // Booleans read as 1 and 0.
    {"true",                    "1",          "1",          "1",     "1",   "1",                     "1",                     "1",          "1",          "true"},
    {"false",                   "0",          "0",          "0",     "0",   "0",                     "0",                     "0",          "0",          "false"},
    // Anything else is not a number.
    {"\"5\"",                   "T",          "T",          "T",     "T",   "T",                     "T",                     "T",          "T",          "T"},
    {"null",                    "T",          "T",          "T",     "T",   "T",                     "T",                     "T",          "T",          "T"},
    {"[1]",                     "T",          "T",          "T",     "T",   "T",                     "T",                     "T",          "T",          "T"},
    {"{\"v\": 1}",              "T",          "T",          "T",     "T",   "T",                     "T",                     "T",          "T",          "T"},
};

template <class T>
T Sentinel() {
    // Used only where a read must fail, to show the target was not written: true for bool, and
    // otherwise 77, which fits every target type.
    if constexpr (std::is_same_v<T, bool>) {
        return true;
    } else {
        return static_cast<T>(77);
    }
}

template <class T>
void CheckCell(const std::string& value, const char* cell, const char* type) {
    // Nesting the value at /list/1/n makes every read pass through an array index and an object
    // key.
    const json doc = json::parse(R"({"list": [0, {"n": )" + value + "}]}");
    T out = Sentinel<T>();
    // This uses the json_pointer overload; the string overload is exercised in
    // ErrorsNameThePointer.
    const std::optional<std::string> error = ReadNumber(doc, json::json_pointer("/list/1/n"), out);
    const std::string where = value + " as " + type;
    const std::string expected_cell = cell;
    // "R" and "T" select the expected error text; both also require the target to keep its
    // sentinel.
    if (expected_cell == "R" || expected_cell == "T") {
        EXPECT_EQ(error, std::string(expected_cell == "R" ? "/list/1/n: value out of range" : "/list/1/n: expected a number")) << where;
        EXPECT_EQ(out, Sentinel<T>()) << where << ": the target must stay untouched";
        return;
    }
    ASSERT_EQ(error, std::nullopt) << where;
    if constexpr (std::is_same_v<T, bool>) {
        EXPECT_EQ(out, expected_cell == "true") << where;
    } else if constexpr (std::is_floating_point_v<T>) {
        // The cell text is parsed as a double and then cast to T, so a float cell such as
        // 2147483647.9 is compared after the same narrowing from double.
        EXPECT_EQ(out, static_cast<T>(std::strtod(cell, nullptr))) << where;
    } else {
        // Integers are compared as text, so a 64-bit cell such as 18446744073709551615 needs no
        // parsing that could itself overflow.
        EXPECT_EQ(std::to_string(out), expected_cell) << where;
    }
}

TEST(JsonRead, NumbersIntoEveryTargetType) {
    for (const Row& row : kRows) {
        CheckCell<i32>(row.value, row.i32_, "i32");
        CheckCell<u32>(row.value, row.u32_, "u32");
        CheckCell<u16>(row.value, row.u16_, "u16");
        CheckCell<u8>(row.value, row.u8_, "u8");
        CheckCell<i64>(row.value, row.i64_, "i64");
        CheckCell<u64>(row.value, row.u64_, "u64");
        CheckCell<float>(row.value, row.float_, "float");
        CheckCell<double>(row.value, row.double_, "double");
        CheckCell<bool>(row.value, row.bool_, "bool");
    }
}

TEST(JsonRead, ErrorsNameThePointer) {
    // "cols" is a string and "rows" is too large for an i32, giving the two reasons other than
    // missing. "/a~1b/~0" unescapes to key "a/b", then key "~", whose true reads as 1 without
    // error.
    const json doc = json::parse(R"({"cols": "four", "rows": 1e300, "a/b": {"~": true}, "list": [1]})");
    struct Case {
        const char* pointer;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/cols", "/cols: expected a number"},
        {"/rows", "/rows: value out of range"},
        {"/speed", "/speed: missing"},
        {"/list/1", "/list/1: missing"},
        {"/list/01", "/list/01: missing"},
        {"/list/-", "/list/-: missing"},
        {"/list/99999999999999999999999", "/list/99999999999999999999999: missing"},
        {"/cols/0", "/cols/0: missing"},
        {"/a~1b/~0", std::nullopt},
        {"cols", "cols: invalid JSON pointer"},
        {"/bad~2escape", "/bad~2escape: invalid JSON pointer"},
    };
    for (const auto& c : cases) {
        // Only the returned error is checked here, not what the target holds afterwards.
        i32 out = 5;
        EXPECT_EQ(ReadNumber(doc, c.pointer, out), c.expected) << c.pointer;
    }
}

// The parser refuses such numbers in text, but a document built or converted in code can hold them.
TEST(JsonRead, NonFiniteRealsAreOutOfRange) {
    // A value built in code, here infinity, negative infinity or NaN, is out of range for every
    // target, bool included.
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const json doc = {{"v", v}};
        double d = 1;
        float f = 1;
        i64 i = 1;
        bool b = false;
        EXPECT_EQ(ReadNumber(doc, "/v", d), std::string("/v: value out of range")) << v;
        EXPECT_EQ(ReadNumber(doc, "/v", f), std::string("/v: value out of range")) << v;
        EXPECT_EQ(ReadNumber(doc, "/v", i), std::string("/v: value out of range")) << v;
        EXPECT_EQ(ReadNumber(doc, "/v", b), std::string("/v: value out of range")) << v;
        // Each numeric target keeps its starting value of 1.
        EXPECT_EQ(d, 1.0);
        EXPECT_EQ(f, 1.0f);
        EXPECT_EQ(i, 1);
    }
}

TEST(JsonRead, Strings) {
    // A string target takes any string, the empty one included, but not a number, null or an
    // array.
    const json doc = json::parse(R"({"name": "Spear", "empty": "", "n": 3, "none": null, "list": ["a"]})");
    struct Case {
        const char* pointer;
        std::optional<std::string> error;
        std::string value;
    };
    const Case cases[] = {
        {"/name", std::nullopt, "Spear"},
        {"/empty", std::nullopt, ""},
        {"/list/0", std::nullopt, "a"},
        {"/n", "/n: expected a string", "unchanged"},
        {"/none", "/none: expected a string", "unchanged"},
        {"/list", "/list: expected a string", "unchanged"},
        {"/nope", "/nope: missing", "unchanged"},
        {"name", "name: invalid JSON pointer", "unchanged"},
    };
    for (const auto& c : cases) {
        // Every failure must leave "unchanged" in place, and every success overwrites it.
        std::string out = "unchanged";
        EXPECT_EQ(ReadString(doc, c.pointer, out), c.error) << c.pointer;
        EXPECT_EQ(out, c.value) << c.pointer;
        std::string via_pointer = "unchanged";
        // Only text starting with '/' is turned into a json_pointer, because the library refuses
        // to build one from text like "name". That case is covered by the string overload alone,
        // and both overloads must return the same error.
        if (c.pointer[0] == '/') {
            EXPECT_EQ(ReadString(doc, json::json_pointer(c.pointer), via_pointer), c.error) << c.pointer;
        }
    }
}

TEST(JsonRead, BooleansOnlyFromTrueOrFalse) {
    // "one": 1 is refused here even though ReadNumber into a bool accepts it; the string "true"
    // and null are refused as well.
    const json doc = json::parse(R"({"yes": true, "no": false, "one": 1, "text": "true", "none": null})");
    struct Case {
        const char* pointer;
        std::optional<std::string> error;
        bool value;  // what a success writes; the target starts as its opposite
    };
    const Case cases[] = {
        {"/yes", std::nullopt, true},
        {"/no", std::nullopt, false},
        {"/one", "/one: expected true or false", false},
        {"/text", "/text: expected true or false", false},
        {"/none", "/none: expected true or false", false},
        {"/nope", "/nope: missing", false},
    };
    for (const auto& c : cases) {
        // Starting at the opposite of the expected value makes both a missed write and a wrong
        // write visible.
        bool out = !c.value;
        EXPECT_EQ(ReadBool(doc, c.pointer, out), c.error) << c.pointer;
        EXPECT_EQ(out, c.error ? !c.value : c.value) << c.pointer << (c.error ? ": the target must stay untouched" : "");
    }
}

}  // namespace
