#pragma once
// Files that module documents name (images, sounds) are opened relative to the module directory while
// it is the current directory, and must stay inside it: a document may not reach any other file on disk.
#include <optional>
#include <string>

// Nothing when `path` stays inside the module (the current directory while a module loads), else
// "path outside module: " + path. Refused: absolute paths, any ".." component, embedded NUL characters
// (the C file functions would stop reading the path there, so what they open is not what was checked),
// and paths that a symbolic link inside the module leads out of it (a shipped module could otherwise
// carry a link to any file of the player's). A path whose resolution fails is refused as well.
std::optional<std::string> CheckModulePath(const std::string& path);
