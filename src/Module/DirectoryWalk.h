#pragma once
// The one walk that every record directory of a module shares (sprite sheets, projectiles, melee and
// ranged weapons, agents, divisions, procedural maps): every regular ".json" file under the directory,
// recursively, parsed, field-checked and handed to the kind's reader under its module key.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Engine/JsonFields.h"

// Reads one checked document into the kind's table: nothing on success, else the load's error text.
using RecordReaderFn = std::function<std::optional<std::string>(const std::string& key, const nlohmann::json& doc)>;

// Walks `directory` (relative to the current directory, e.g. "Items/Projectiles"). Logs
// "MOD INFO: Loading <directory>" and, per document, "MOD INFO: Loading <kind>: <key>".
// Skips entries that are not regular files (following links) and files whose extension is not exactly
// ".json". The key is the file's path as the walk yields it, with "/" separators.
// Error texts, the first one ends the walk:
//   what CheckModulePath says of the directory or of a document (e.g. a link out of the module)
//   "<directory> is not a directory\n"
//   "Could not read directory: <path> | <system text>"      (the walk itself failed)
//   "Could not open file: <path> | <system text>"
//   "Error parsing <key>: <JSON library message>"
//   "Parsing <key>: missing required field: <pointer>"
//   "Parsing <key>: <what>"                                  (anything the reader throws)
//   and whatever `read` returns.
std::optional<std::string> WalkRecordDirectory(const std::string& directory, const std::string& kind,
                                               const std::vector<JsonFieldSpec>& fields, const RecordReaderFn& read);

// "Parsing " + key + ": " + what: the prefix of every error found inside a document.
std::string ParsingError(const std::string& key, const std::string& what);
