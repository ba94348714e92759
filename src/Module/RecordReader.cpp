/*
 * Implements RecordReader's typed, range-checked reads of JSON-pointer fields. Errors are sticky:
 * only the first failure is kept, and once m_error is set each read returns zero or an empty
 * value. A caller can therefore make a whole series of reads and check Error() once at the end.
 * Warnings pile up separately and reach the log only when LogWarnings is given the record's key.
 */
#include "Module/RecordReader.h"

#include <cmath>
#include <cstdio>

#include "Engine/Log.h"
#include "Module/ModulePath.h"

namespace {

std::string PointerText(std::string_view pointer) { return std::string(pointer); }

}  // namespace

i32 RecordReader::Int(std::string_view pointer, i64 lo, i64 hi) {
    const i64 value = Number<i64>(pointer);
    if (m_error) return 0;
    if (value >= lo && value <= hi) return static_cast<i32>(value);
    // Beyond 32 bits is no rule of the record but of the field: report it as the reader would.
    if (value < INT32_MIN_VALUE || value > INT32_MAX_VALUE)
        Fail(PointerText(pointer) + ": value out of range");
    else if (hi == INT32_MAX_VALUE)
        Fail(PointerText(pointer) + ": must be at least " + std::to_string(lo));
    else
        Fail(PointerText(pointer) + ": must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    return 0;
}

std::string BoundText(double value) {
    char text[32];
    // Whole numbers in full ("1000000"), the rest to a float's precision ("0.01", "1e+38").
    if (std::abs(value) < 1e15 && value == std::trunc(value))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

float RecordReader::Float(std::string_view pointer, float lo, float hi) {
    const float value = Float(pointer);
    if (m_error) return 0.0f;
    if (value >= lo && value <= hi) return value;
    if (std::isinf(hi))
        Fail(PointerText(pointer) + ": must be at least " + BoundText(lo));
    else
        Fail(PointerText(pointer) + ": must be between " + BoundText(lo) + " and " + BoundText(hi));
    return 0.0f;
}

float RecordReader::Positive(std::string_view pointer, float hi) {
    const float value = Float(pointer);
    if (m_error) return 0.0f;
    // The test is written as not-greater-than-zero so that NaN fails too, which a plain
    // less-or-equal test would let through.
    if (!(value > 0.0f)) {
        Fail(PointerText(pointer) + ": must be greater than 0");
        return 0.0f;
    }
    if (value > hi) {
        Fail(PointerText(pointer) + ": must be at most " + BoundText(hi));
        return 0.0f;
    }
    return value;
}

u16 RecordReader::LowBits16(std::string_view pointer) {
    if (m_error) return 0;
    const nlohmann::json::json_pointer parsed{std::string(pointer)};
    const bool integer = m_doc.contains(parsed) && m_doc.at(parsed).is_number_integer();
    if (!integer) return Number<u16>(pointer);  // reals, booleans and every error: the checked reader
    const nlohmann::json& value = m_doc.at(parsed);
    bool fits = false;
    u64 bits = 0;
    if (value.is_number_unsigned()) {
        bits = value.get<nlohmann::json::number_unsigned_t>();
        fits = bits <= 0xFFFF;
    } else {
        // A signed value is reinterpreted as 64 bits so that the cast keeps its low 16 bits. For
        // example, -1 is kept as 65535 and 70000 as 4464, each with a warning.
        const i64 signed_value = value.get<nlohmann::json::number_integer_t>();
        bits = static_cast<u64>(signed_value);
        fits = signed_value >= 0 && signed_value <= 0xFFFF;
    }
    const u16 kept = static_cast<u16>(bits);
    if (!fits)
        Warn(PointerText(pointer) + ": " + value.dump() + " does not fit in 16 bits, kept as " + std::to_string(kept));
    return kept;
}

void RecordReader::LogWarnings(const std::string& key) const {
    for (const std::string& warning : m_warnings) Log("MOD WARN: %s: %s\n", key.c_str(), warning.c_str());
}

bool RecordReader::Bool(std::string_view pointer) {
    bool value = false;
    if (!m_error) Keep(ReadBool(m_doc, pointer, value));
    return m_error ? false : value;
}

std::string RecordReader::String(std::string_view pointer) {
    std::string value;
    if (!m_error) Keep(ReadString(m_doc, pointer, value));
    return m_error ? std::string() : value;
}

std::string RecordReader::Path(std::string_view pointer) {
    std::string value = String(pointer);
    if (m_error) return {};
    // The path is first read as a string and then must pass CheckModulePath. Its message becomes
    // the record's error, and the value is dropped.
    Keep(CheckModulePath(value));
    return m_error ? std::string() : value;
}

void RecordReader::Fail(std::string error) {
    if (!m_error) m_error = std::move(error);
}
