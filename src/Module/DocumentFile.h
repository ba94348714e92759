#pragma once
// Reading one module document from disk: the whole file as text, then one strict JSON parse (no comments,
// nothing but white space after the value).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

// The file's bytes, or "Could not open file: " + path + " | " + the system's text for the failure
// (a failed read, e.g. of a directory, reports the same way).
std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string& out);

// The parsed document, or the JSON library's message for the syntax error.
std::optional<std::string> ParseJson(const std::string& text, nlohmann::json& out);
