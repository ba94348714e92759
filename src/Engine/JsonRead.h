#pragma once
// Checked reads of single values from module documents. Modders write those files, so a wrong type,
// a missing key or a number that does not fit gives an error text naming the JSON pointer, never an
// exception or a silently wrapped value. `out` is written only on success.
//
// Error texts: "<pointer>: missing", "<pointer>: expected a number", "<pointer>: expected true or
// false", "<pointer>: expected a string", "<pointer>: value out of range", and for a pointer text
// that does not parse, "<text>: invalid JSON pointer".
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "Engine/Types.h"

template <class T>
concept JsonNumberTarget = std::is_same_v<T, i32> || std::is_same_v<T, u32> || std::is_same_v<T, u16> || std::is_same_v<T, u8> ||
                           std::is_same_v<T, i64> || std::is_same_v<T, u64> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
                           std::is_same_v<T, bool>;

// Accepts a JSON integer, unsigned integer, real or boolean (true is 1, false 0). Reals are truncated
// toward zero for integer and bool targets. A value outside the target's range (including an infinite
// real, and for bool anything but 0 and 1) is an error; a real too large for a float is an error.
template <JsonNumberTarget T>
std::optional<std::string> ReadNumber(const nlohmann::json& doc, const nlohmann::json::json_pointer& pointer, T& out);
template <JsonNumberTarget T>
std::optional<std::string> ReadNumber(const nlohmann::json& doc, std::string_view pointer, T& out);

// Only true or false.
std::optional<std::string> ReadBool(const nlohmann::json& doc, const nlohmann::json::json_pointer& pointer, bool& out);
std::optional<std::string> ReadBool(const nlohmann::json& doc, std::string_view pointer, bool& out);

// Only a JSON string.
std::optional<std::string> ReadString(const nlohmann::json& doc, const nlohmann::json::json_pointer& pointer, std::string& out);
std::optional<std::string> ReadString(const nlohmann::json& doc, std::string_view pointer, std::string& out);
