#pragma once
// Checks that a parsed JSON document has the fields a module loader is about to read. Presence only:
// the loaders check types and values themselves.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct JsonFieldSpec {
    std::string pointer;                  // JSON pointer text, e.g. "/animations"
    bool required = false;                // the document must contain `pointer`
    std::vector<std::string> dependents;  // must be present whenever `pointer` is
};

// Nothing when the document passes, else the first failure in list order:
// "missing required field: " followed by the missing pointer in normalised form (escapes written as
// ~0 and ~1). The dependents of an absent optional field are not examined. Arrays are entered only by
// a decimal index without leading zeros below their size ("-" never is), and nothing is found inside
// a number, string, boolean or null. A pointer text that is not a valid JSON pointer fails the check
// with "invalid field pointer: " followed by the text.
std::optional<std::string> ValidateJsonFields(const nlohmann::json& doc, const std::vector<JsonFieldSpec>& fields);
