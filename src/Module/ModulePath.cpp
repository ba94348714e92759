#include "Module/ModulePath.h"

#include <filesystem>

std::optional<std::string> CheckModulePath(const std::string& path) {
    const std::filesystem::path p(path);
    bool outside = path.find('\0') != std::string::npos || p.has_root_name() || p.has_root_directory();
    for (const auto& part : p) outside = outside || part == "..";
    if (outside) return "path outside module: " + path;
    return std::nullopt;
}
