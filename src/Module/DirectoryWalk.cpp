/*
 * Walks one record directory recursively and turns each regular ".json" file into a checked
 * document handed to the kind's reader, stopping at the first failure with its text. Each document
 * passes in turn through the module path check, the read, the strict parse, the field check and
 * the reader. Exceptions from the reader become parsing errors. The iterator's error code is
 * tested at the start, inside the loop and after it, so the walk never ends in silent success.
 */
#include "Module/DirectoryWalk.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "Engine/Log.h"
#include "Module/DocumentFile.h"
#include "Module/ModulePath.h"

namespace fs = std::filesystem;

namespace {

std::string WalkError(const fs::path& path, const std::error_code& ec) {
    return "Could not read directory: " + path.string() + " | " + ec.message();
}

std::string KeyOf(const fs::path& path) {
    std::string key = path.generic_string();
    // Keys use '/' even where a backslash survives generic_string, so the same document gets the
    // same key on every platform.
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

}  // namespace

std::string ParsingError(const std::string& key, const std::string& what) { return "Parsing " + key + ": " + what; }

std::optional<std::string> WalkRecordDirectory(const std::string& directory, const std::string& kind,
                                               const std::vector<JsonFieldSpec>& fields, const RecordReaderFn& read) {
    Log("MOD INFO: Loading %s\n", directory.c_str());
    // A kind directory, like any file the load reads, may not be a link out of the module.
    if (auto error = CheckModulePath(directory)) return *error;
    std::error_code ec;
    if (!fs::is_directory(directory, ec)) return directory + " is not a directory\n";

    fs::recursive_directory_iterator it(directory, ec);
    if (ec) return WalkError(directory, ec);
    // increment(ec) reports errors in ec instead of throwing; the check at the top of the next
    // pass turns them into the walk's error.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return WalkError(directory, ec);
        const fs::directory_entry& entry = *it;
        // Its error is left unread on purpose: a status that cannot be read makes the entry no
        // regular file, so it is skipped rather than ending the walk.
        std::error_code status_ec;
        // A link that leads nowhere, or an entry gone since the walk listed it, is not a document.
        if (!entry.is_regular_file(status_ec) || entry.path().extension() != ".json") continue;

        // Each document is checked on its own, because a file inside a checked directory can still
        // be a link out of the module.
        if (auto error = CheckModulePath(entry.path().string())) return *error;
        std::string text;
        if (auto error = ReadFileText(entry.path(), text)) return error;
        const std::string key = KeyOf(entry.path());
        nlohmann::json doc;
        if (auto error = ParseJson(text, doc)) return "Error parsing " + key + ": " + *error;
        Log("MOD INFO: Loading %s: %s\n", kind.c_str(), key.c_str());
        if (auto error = ValidateJsonFields(doc, fields)) return ParsingError(key, *error);
        // Only std::exception is caught; the reader's own returned error passes through unchanged.
        try {
            if (auto error = read(key, doc)) return error;
        } catch (const std::exception& e) {
            return ParsingError(key, e.what());
        }
    }
    // A failed increment that also left the iterator at end exits the loop with ec set, and is
    // reported here.
    if (ec) return WalkError(directory, ec);
    return std::nullopt;
}
