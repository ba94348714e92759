#pragma once
// Reads the values of one module document through the checked reader, keeping the first error.
// A read after an error returns a default and changes nothing, so a loader reads every field, then
// checks once, and nothing it passes on was ever read from a value of the wrong type or range.
//
// Error texts (the loader prefixes "Parsing <key>: "): those of the checked reader
// ("<pointer>: missing", "<pointer>: expected a number", "<pointer>: value out of range", ...), and
// "<pointer>: must be at least <lo>", "<pointer>: must be between <lo> and <hi>",
// "<pointer>: must be greater than 0", "<pointer>: must be at most <hi>", and what CheckModulePath says
// ("path outside module: <path>", ...).
//
// Values that are kept although they are not what the document wrote (a count that keeps its low
// 16 bits) leave a warning, which the loader logs with the document's key.
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/JsonRead.h"
#include "Engine/Types.h"

class RecordReader {
public:
    explicit RecordReader(const nlohmann::json& doc) : m_doc(doc) {}
    explicit RecordReader(const nlohmann::json&& doc) = delete;  // the document must outlive the reader

    // Any number the checked reader accepts for T: an integer, a real (truncated for integer targets)
    // or a boolean, within T's range.
    template <JsonNumberTarget T>
    T Number(std::string_view pointer) {
        T value{};
        if (!m_error) Keep(ReadNumber<T>(m_doc, pointer, value));
        return m_error ? T{} : value;
    }

    // A 32-bit integer in [lo, hi].
    i32 Int(std::string_view pointer, i64 lo = INT32_MIN_VALUE, i64 hi = INT32_MAX_VALUE);
    // A finite float.
    float Float(std::string_view pointer) { return Number<float>(pointer); }
    // A finite float in [lo, hi] ("must be at least <lo>" when there is no upper bound).
    float Float(std::string_view pointer, float lo, float hi = std::numeric_limits<float>::infinity());
    // A finite float above 0 and at most hi.
    float Positive(std::string_view pointer, float hi = std::numeric_limits<float>::infinity());
    // A 16-bit count: an integer keeps its low 16 bits (with a warning when that changes it), a real
    // must fit.
    u16 LowBits16(std::string_view pointer);
    // true or false only.
    bool Bool(std::string_view pointer);
    std::string String(std::string_view pointer);
    // A string naming a file inside the module.
    std::string Path(std::string_view pointer);

    // Records an error unless one is already kept.
    void Fail(std::string error);
    const std::optional<std::string>& Error() const { return m_error; }

    // Records a warning: "<pointer>: <what was kept instead of what was written>".
    void Warn(std::string warning) { m_warnings.push_back(std::move(warning)); }
    const std::vector<std::string>& Warnings() const { return m_warnings; }
    // Logs every warning as "MOD WARN: <key>: <warning>".
    void LogWarnings(const std::string& key) const;

    static constexpr i64 INT32_MIN_VALUE = -2147483648LL;
    static constexpr i64 INT32_MAX_VALUE = 2147483647LL;

private:
    void Keep(std::optional<std::string> error) {
        if (error && !m_error) m_error = std::move(error);
    }

    const nlohmann::json& m_doc;
    std::optional<std::string> m_error;
    std::vector<std::string> m_warnings;
};

// A bound or value as a modder would write it: "0.01", "1000000", "1e+38".
std::string BoundText(double value);
