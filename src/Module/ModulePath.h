#pragma once
// Files that module documents name (images, sounds) are opened relative to the module directory while
// it is the current directory, and must stay inside it: a document may not reach any other file on disk.
#include <optional>
#include <string>

// Nothing when `path` stays inside the module (the current directory while a module loads), else what
// is wrong with it:
//   "empty path";
//   "path outside module: <path>" for absolute paths, any ".." component and embedded NUL characters
//     (the C file functions would stop reading the path there, so what they open is not what was checked);
//   "symbolic link out of the module: <path>" when a link inside the module leads out of it (a shipped
//     module could otherwise carry a link to any file of the player's);
//   "symbolic link loop: <path>", "path too long: <path>", and
//   "path cannot be resolved: <path> | <system text>" for any other failure to follow it.
// Used for every file and directory a module load reads: documents, kind directories, images, sounds.
std::optional<std::string> CheckModulePath(const std::string& path);
