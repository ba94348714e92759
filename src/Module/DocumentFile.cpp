#include "Module/DocumentFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string OpenError(const std::filesystem::path& path, int error) {
    return "Could not open file: " + path.string() + " | " + std::strerror(error);
}

}  // namespace

std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string& out) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return OpenError(path, errno);
    std::string text;
    char buffer[16384];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    if (failed) return OpenError(path, error != 0 ? error : EIO);
    out = std::move(text);
    return std::nullopt;
}

std::optional<std::string> ParseJson(const std::string& text, nlohmann::json& out) {
    try {
        out = nlohmann::json::parse(text, nullptr, true, false);
    } catch (const nlohmann::json::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}
