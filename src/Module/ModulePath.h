#pragma once
// Files that module documents name (images, sounds) are opened relative to the module directory while
// it is the current directory, and must stay inside it: a document may not reach any other file on disk.
#include <optional>
#include <string>

// Nothing when `path` stays inside the module, else "path outside module: " + path. Refused: absolute
// paths, any ".." component, and embedded NUL characters (the C file functions would stop reading the
// path there, so what they open is not what was checked).
std::optional<std::string> CheckModulePath(const std::string& path);
