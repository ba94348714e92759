/*
 * Opens path read-only and non-blocking, then checks the opened descriptor with fstat. Only for a
 * regular file does it clear O_NONBLOCK and hand the descriptor to the caller. Every other outcome
 * closes the descriptor and returns the reason as text.
 */
#include "Engine/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* FileKindText(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a file";
}

}  // namespace

std::optional<std::string> OpenRegularFile(const std::string& path, int& fd) {
    // Non-blocking, so that a FIFO without a writer opens at once instead of waiting for one.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // errno is read straight after the failed open, before any other call can change it.
    if (opened < 0) return std::string(std::strerror(errno));
    struct stat status {};
    std::optional<std::string> error;
    if (::fstat(opened, &status) != 0) {
        error = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        error = std::string("Not a regular file (") + FileKindText(status.st_mode) + ")";
    } else if (const int flags = ::fcntl(opened, F_GETFL);
               flags < 0 || ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        error = std::strerror(errno);
    }
    // Closing here means no failure path keeps the descriptor. fd is assigned only on success.
    if (error) {
        ::close(opened);
        return error;
    }
    fd = opened;
    return std::nullopt;
}
