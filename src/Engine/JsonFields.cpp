#include "Engine/JsonFields.h"

namespace {

using Pointer = nlohmann::json::json_pointer;

struct Lookup {
    bool valid = false;    // the text parses as a JSON pointer
    bool present = false;
    std::string normalised;
};

Lookup Find(const nlohmann::json& doc, const std::string& text) {
    Lookup lookup;
    try {
        const Pointer pointer(text);
        lookup.valid = true;
        lookup.normalised = pointer.to_string();
        lookup.present = doc.contains(pointer);
    } catch (const nlohmann::json::exception&) {
        // Either the text is not a pointer (valid stays false) or an array index is too large to
        // represent, which is not in the array either.
    }
    return lookup;
}

std::string Failure(const Lookup& lookup, const std::string& text) {
    if (!lookup.valid) return "invalid field pointer: " + text;
    return "missing required field: " + lookup.normalised;
}

}  // namespace

std::optional<std::string> ValidateJsonFields(const nlohmann::json& doc, const std::vector<JsonFieldSpec>& fields) {
    for (const JsonFieldSpec& field : fields) {
        const Lookup lookup = Find(doc, field.pointer);
        if (!lookup.valid) return Failure(lookup, field.pointer);
        if (!lookup.present) {
            if (field.required) return Failure(lookup, field.pointer);
            continue;
        }
        for (const std::string& dependent : field.dependents) {
            const Lookup dependent_lookup = Find(doc, dependent);
            if (!dependent_lookup.present) return Failure(dependent_lookup, dependent);
        }
    }
    return std::nullopt;
}
