/*
 * Reads one number, boolean or string from a parsed JSON document at a JSON pointer and returns an
 * error text rather than throwing. Each reader comes in two forms: one takes a parsed pointer, and
 * the other takes pointer text, parses it, then calls the first. A number read goes from Find to
 * Convert, which switches on the JSON type and hands off to FromInteger or FromReal. Those write
 * only into a local, so `out` is touched only after the whole conversion has succeeded.
 */
#include "Engine/JsonRead.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

using json = nlohmann::json;
using Pointer = json::json_pointer;

std::string Error(const Pointer& pointer, const char* what) { return pointer.to_string() + ": " + what; }

// The value at `pointer`, or nothing when the document does not contain it.
const json* Find(const json& doc, const Pointer& pointer) {
    try {
        // contains() is asked first because at() throws on a missing key, and contains() can
        // itself throw for an array index too large to represent.
        return doc.contains(pointer) ? &doc.at(pointer) : nullptr;
    } catch (const json::exception&) {
        return nullptr;  // an array index too large to represent
    }
}

// The json_pointer constructor throws on malformed text, such as text with no leading slash, and
// that throw becomes an empty result here.
std::optional<Pointer> Parse(std::string_view text) {
    try {
        return Pointer(std::string(text));
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

std::string InvalidPointer(std::string_view text) { return std::string(text) + ": invalid JSON pointer"; }

enum class Conversion { Ok, NotANumber, OutOfRange };

template <class T, class I>
Conversion FromInteger(I value, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        out = static_cast<T>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        // A bool target takes only 0 and 1; 2 is out of range.
        if (value != 0 && value != 1) return Conversion::OutOfRange;
        out = value == 1;
    } else {
        if (!std::in_range<T>(value)) return Conversion::OutOfRange;
        out = static_cast<T>(value);
    }
    return Conversion::Ok;
}

// Exclusive upper bound of an integer type as a double: 2^digits, exact.
template <class T>
constexpr double IntegerLimit() {
    if constexpr (std::is_same_v<T, bool>) {
        return 2.0;
    } else {
        // max() / 2 + 1 is 2^(digits-1): it fits in T and converts to double exactly, and doubling
        // it gives 2^digits without computing max() + 1. For u8 that is 255 / 2 + 1 = 128, doubled
        // to 256.
        return 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    }
}

template <class T>
Conversion FromReal(double value, T& out) {
    // NaN and the infinities are rejected for every target, double included.
    if (!std::isfinite(value)) return Conversion::OutOfRange;
    if constexpr (std::is_same_v<T, double>) {
        out = value;
    } else if constexpr (std::is_same_v<T, float>) {
        // The magnitude is compared in double before narrowing, because a larger value would turn
        // into infinity as a float.
        if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) return Conversion::OutOfRange;
        out = static_cast<float>(value);
    } else {
        const double truncated = std::trunc(value);
        constexpr double lowest = std::is_same_v<T, bool> ? 0.0 : static_cast<double>(std::numeric_limits<T>::min());
        // The check runs on the truncated value, so 255.9 read into a u8 gives 255, 256.0 fails,
        // and -0.5 truncates to -0 and passes for an unsigned target as 0.
        if (!(truncated >= lowest && truncated < IntegerLimit<T>())) return Conversion::OutOfRange;
        if constexpr (std::is_same_v<T, bool>) {
            // After the range check, truncated is 0 or 1, so 1.9 reads as true.
            out = truncated == 1.0;
        } else {
            out = static_cast<T>(truncated);
        }
    }
    return Conversion::Ok;
}

template <class T>
Conversion Convert(const json& value, T& out) {
    switch (value.type()) {
        case json::value_t::boolean:
            // A JSON boolean passes as 1 or 0, so number targets accept true and false.
            return FromInteger(value.get<bool>() ? 1 : 0, out);
        case json::value_t::number_integer:
            return FromInteger(value.get<json::number_integer_t>(), out);
        case json::value_t::number_unsigned:
            return FromInteger(value.get<json::number_unsigned_t>(), out);
        case json::value_t::number_float:
            return FromReal(value.get<json::number_float_t>(), out);
        // Strings, null, arrays and objects reach this case.
        default:
            return Conversion::NotANumber;
    }
}

}  // namespace

template <JsonNumberTarget T>
std::optional<std::string> ReadNumber(const json& doc, const Pointer& pointer, T& out) {
    const json* value = Find(doc, pointer);
    if (!value) return Error(pointer, "missing");
    T converted{};
    switch (Convert(*value, converted)) {
        case Conversion::NotANumber:
            return Error(pointer, "expected a number");
        case Conversion::OutOfRange:
            return Error(pointer, "value out of range");
        case Conversion::Ok:
            break;
    }
    out = converted;
    return std::nullopt;
}

template <JsonNumberTarget T>
std::optional<std::string> ReadNumber(const json& doc, std::string_view pointer, T& out) {
    const std::optional<Pointer> parsed = Parse(pointer);
    if (!parsed) return InvalidPointer(pointer);
    return ReadNumber(doc, *parsed, out);
}

// The templates are defined only in this file, so each type the header's concept allows needs its
// explicit instantiation here to link.
#define QM_INSTANTIATE_READ_NUMBER(T)                                                        \
    template std::optional<std::string> ReadNumber<T>(const json&, const Pointer&, T&); \
    template std::optional<std::string> ReadNumber<T>(const json&, std::string_view, T&);
QM_INSTANTIATE_READ_NUMBER(i32)
QM_INSTANTIATE_READ_NUMBER(u32)
QM_INSTANTIATE_READ_NUMBER(u16)
QM_INSTANTIATE_READ_NUMBER(u8)
QM_INSTANTIATE_READ_NUMBER(i64)
QM_INSTANTIATE_READ_NUMBER(u64)
QM_INSTANTIATE_READ_NUMBER(float)
QM_INSTANTIATE_READ_NUMBER(double)
QM_INSTANTIATE_READ_NUMBER(bool)
#undef QM_INSTANTIATE_READ_NUMBER

std::optional<std::string> ReadBool(const json& doc, const Pointer& pointer, bool& out) {
    const json* value = Find(doc, pointer);
    if (!value) return Error(pointer, "missing");
    // Unlike ReadNumber<bool>, this read rejects 0 and 1.
    if (!value->is_boolean()) return Error(pointer, "expected true or false");
    out = value->get<bool>();
    return std::nullopt;
}

std::optional<std::string> ReadBool(const json& doc, std::string_view pointer, bool& out) {
    const std::optional<Pointer> parsed = Parse(pointer);
    if (!parsed) return InvalidPointer(pointer);
    return ReadBool(doc, *parsed, out);
}

std::optional<std::string> ReadString(const json& doc, const Pointer& pointer, std::string& out) {
    const json* value = Find(doc, pointer);
    if (!value) return Error(pointer, "missing");
    if (!value->is_string()) return Error(pointer, "expected a string");
    out = value->get<std::string>();
    return std::nullopt;
}

std::optional<std::string> ReadString(const json& doc, std::string_view pointer, std::string& out) {
    const std::optional<Pointer> parsed = Parse(pointer);
    if (!parsed) return InvalidPointer(pointer);
    return ReadString(doc, *parsed, out);
}
