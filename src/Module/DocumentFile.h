#pragma once
// Reading one module document from disk: the whole file as text, then one strict JSON parse (no comments,
// nothing but white space after the value).
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

// Documents are a few kilobytes of text; a file beyond this is no document, and reading it whole
// could take all the memory there is (a sparse file costs its maker nothing).
inline constexpr size_t MAX_DOCUMENT_BYTES = size_t{16} << 20;

// The file's bytes, or "Could not open file: " + path + " | " + the reason: the system's text for a
// failed open or read, "Is a directory", or "Not a regular file (a FIFO)" and the like, which are
// refused before anything waits on them, or "File too large" beyond MAX_DOCUMENT_BYTES.
std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string& out);

// The parsed document, or the JSON library's message for the syntax error.
std::optional<std::string> ParseJson(const std::string& text, nlohmann::json& out);
