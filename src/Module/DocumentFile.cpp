/*
 * Reads a document whole through a descriptor that OpenRegularFile has opened, stopping past
 * MAX_DOCUMENT_BYTES, and parses the text strictly as JSON. Failures come back as text, not
 * exceptions.
 */
#include "Module/DocumentFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Engine/RegularFile.h"

namespace {

std::string OpenError(const std::filesystem::path& path, const std::string& reason) {
    return "Could not open file: " + path.string() + " | " + reason;
}

std::string OpenError(const std::filesystem::path& path, int error) { return OpenError(path, std::strerror(error)); }

}  // namespace

std::optional<std::string> ReadFileText(const std::filesystem::path& path, std::string& out) {
    int fd = -1;
    if (auto reason = OpenRegularFile(path.string(), fd)) return OpenError(path, *reason);
    // errno is cleared so that the value read after a failed fdopen is fdopen's own.
    errno = 0;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        return OpenError(path, error);
    }
    std::string text;
    char buffer[16384];
    size_t n = 0;
    bool too_large = false;
    while (!too_large && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
        // The cap is tested after each append, so at most one buffer past 16 MiB is held before
        // the loop stops.
        too_large = text.size() > MAX_DOCUMENT_BYTES;
    }
    const bool failed = std::ferror(file) != 0;
    // errno is taken before fclose, which may overwrite it.
    const int error = errno;
    std::fclose(file);
    if (too_large) return OpenError(path, EFBIG);
    // A read error that left errno at zero is still reported, as EIO.
    if (failed) return OpenError(path, error != 0 ? error : EIO);
    out = std::move(text);
    return std::nullopt;
}

std::optional<std::string> ParseJson(const std::string& text, nlohmann::json& out) {
    try {
        // No callback, exceptions on, comments not ignored: a comment in a document is a syntax
        // error.
        out = nlohmann::json::parse(text, nullptr, true, false);
    } catch (const nlohmann::json::exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}
