#include "Module/ModulePath.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Where the path leads with every link on its way followed, and whether that still lies under the
// current directory (itself resolved). Parts that do not exist yet are taken as written.
enum class Resolution { INSIDE, OUTSIDE, FAILED };

Resolution Resolve(const fs::path& p, std::error_code& ec) {
    const fs::path root = fs::canonical(fs::current_path(ec), ec);
    if (ec) return Resolution::FAILED;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec) return Resolution::FAILED;
    const bool inside = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first == root.end();
    return inside ? Resolution::INSIDE : Resolution::OUTSIDE;
}

}  // namespace

std::optional<std::string> CheckModulePath(const std::string& path) {
    if (path.empty()) return "empty path";
    const fs::path p(path);
    bool outside = path.find('\0') != std::string::npos || p.has_root_name() || p.has_root_directory();
    for (const auto& part : p) outside = outside || part == "..";
    if (outside) return "path outside module: " + path;

    std::error_code ec;
    switch (Resolve(p, ec)) {
        case Resolution::INSIDE:
            return std::nullopt;
        case Resolution::OUTSIDE:
            // Written as a plain relative path, so only a link can have led it out.
            return "symbolic link out of the module: " + path;
        case Resolution::FAILED:
            break;
    }
    if (ec == std::errc::too_many_symbolic_link_levels) return "symbolic link loop: " + path;
    if (ec == std::errc::filename_too_long) return "path too long: " + path;
    return "path cannot be resolved: " + path + " | " + ec.message();
}
