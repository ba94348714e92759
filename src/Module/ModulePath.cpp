#include "Module/ModulePath.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Whether the path, with every link on its way followed, still lies under the current directory
// (itself resolved). Parts that do not exist yet are taken as written.
bool ResolvesInside(const fs::path& p) {
    std::error_code ec;
    const fs::path root = fs::canonical(fs::current_path(ec), ec);
    if (ec) return false;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec) return false;
    return std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first == root.end();
}

}  // namespace

std::optional<std::string> CheckModulePath(const std::string& path) {
    const fs::path p(path);
    bool outside = path.find('\0') != std::string::npos || p.has_root_name() || p.has_root_directory();
    for (const auto& part : p) outside = outside || part == "..";
    if (outside || !ResolvesInside(p)) return "path outside module: " + path;
    return std::nullopt;
}
