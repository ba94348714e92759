/*
 * Table-driven tests of ValidateJsonFields. It walks a list of field specs, each holding a JSON
 * pointer, whether the field is required, and the pointers that must exist when it does. It
 * returns the first failure as text, or nothing. An absent optional field skips its dependents,
 * and each entry's dependents are checked before the next entry. The cases also pin down how
 * pointers resolve: array indices in bounds and without leading zeros, no children under scalars,
 * escaped keys, and false or null counting as present.
 */
#include "Engine/JsonFields.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

// A null document selects kSheet.
struct Case {
    const char* name;
    const char* document;
    std::vector<JsonFieldSpec> fields;
    std::optional<std::string> expected;
};

// Lets GoogleTest print a failing case by its name instead of by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The keys holding '/' and '~' need the ~1 and ~0 escapes in a pointer. The false and null values
// show that presence does not depend on the value.
const json kSheet = json::parse(R"({
    "sheet": "a.png", "cols": 4, "rows": 2,
    "animations": [{"name": "idle"}, {"name": "walk", "frames": [1, 2]}],
    "a/b": 1, "m~n": {"x": null}, "flag": false, "text": "abc"
})");

class ValidateJsonFieldsCase : public ::testing::TestWithParam<Case> {};

TEST_P(ValidateJsonFieldsCase, ReportsTheFirstFailure) {
    const Case& c = GetParam();
    // The document text is parsed inside the test, so a malformed one throws there.
    const json doc = c.document ? json::parse(c.document) : kSheet;
    EXPECT_EQ(ValidateJsonFields(doc, c.fields), c.expected);
}

const std::string kMissing = "missing required field: ";

// The generator names each instance from Case::name, so every name must be unique and a valid test
// name.
INSTANTIATE_TEST_SUITE_P(
    Fields, ValidateJsonFieldsCase,
    ::testing::Values(
        Case{"EmptyListPasses", nullptr, {}, std::nullopt},
        Case{"EmptyListPassesAnyDocument", "[1, 2]", {}, std::nullopt},
        Case{"RequiredPresent", nullptr, {{"/sheet", true, {"/cols", "/rows"}}}, std::nullopt},
        Case{"RequiredMissing", "{}", {{"/sheet", true, {}}}, kMissing + "/sheet"},
        Case{"OptionalMissingSkipsItsDependents", nullptr, {{"/scale", false, {"/offset", "/origin"}}}, std::nullopt},
        Case{"OptionalPresentWithDependentMissing", nullptr, {{"/cols", false, {"/rows", "/speed", "/sheet"}}}, kMissing + "/speed"},
        Case{"FirstFailureWins",
             nullptr,
             {{"/sheet", true, {}}, {"/first", true, {}}, {"/second", true, {}}},
             kMissing + "/first"},
        Case{"DependentCheckedBeforeLaterEntries", nullptr, {{"/cols", true, {"/dep"}}, {"/later", true, {}}}, kMissing + "/dep"},
        Case{"NestedArrayIndex", nullptr, {{"/animations/1/frames/1", true, {}}}, std::nullopt},
        Case{"ArrayIndexPastTheEnd", nullptr, {{"/animations/2", true, {}}}, kMissing + "/animations/2"},
        Case{"ArrayIndexWithLeadingZero", nullptr, {{"/animations/01", true, {}}}, kMissing + "/animations/01"},
        Case{"ArrayEndMarker", nullptr, {{"/animations/-", true, {}}}, kMissing + "/animations/-"},
        Case{"ArrayIndexNotANumber", nullptr, {{"/animations/x", true, {}}}, kMissing + "/animations/x"},
        Case{"ArrayIndexTooLargeToRepresent", nullptr, {{"/animations/99999999999999999999999", true, {}}},
             kMissing + "/animations/99999999999999999999999"},
        Case{"TopLevelArrayHasNoKeys", "[{\"rows\": 1}]", {{"/rows", true, {}}}, kMissing + "/rows"},
        Case{"NothingInsideANumber", nullptr, {{"/cols/0", true, {}}}, kMissing + "/cols/0"},
        Case{"NothingInsideAString", nullptr, {{"/text/0", true, {}}}, kMissing + "/text/0"},
        Case{"NothingInsideABoolean", nullptr, {{"/flag/x", true, {}}}, kMissing + "/flag/x"},
        Case{"FalseAndNullArePresent", nullptr, {{"/flag", true, {"/m~0n/x"}}}, std::nullopt},
        Case{"EscapedKeysAreFound", nullptr, {{"/a~1b", true, {"/m~0n"}}}, std::nullopt},
        Case{"MessageWritesEscapesBack", nullptr, {{"/c~1d", true, {}}}, kMissing + "/c~1d"},
        Case{"MessageEscapesTilde", nullptr, {{"/p~0q/r", true, {}}}, kMissing + "/p~0q/r"},
        Case{"WholeDocumentIsAlwaysPresent", "3", {{"", true, {}}}, std::nullopt},
        Case{"InvalidPointerIsReported", nullptr, {{"sheet", false, {}}}, std::string("invalid field pointer: sheet")},
        Case{"InvalidDependentIsReported", nullptr, {{"/sheet", false, {"/ok~2"}}}, std::string("invalid field pointer: /ok~2")}),
    [](const auto& info) { return info.param.name; });

}  // namespace
