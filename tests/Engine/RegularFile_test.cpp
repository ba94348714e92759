/*
 * Builds one of each kind of filesystem entry in a scratch directory and checks what
 * OpenRegularFile reports for each. A regular file, reached directly or through a symlink, gives
 * std::nullopt and a readable descriptor. Anything else gives an error text and leaves the
 * descriptor at -1. Each call is run under EndsWithoutWaitingOn with the FIFO's path, and the test
 * checks that the call returns rather than stalls on that pipe.
 */
#include "Engine/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Module/ModuleFixture.h"
#include "support/FifoGuard.h"

namespace fs = std::filesystem;

namespace {

// Every kind of thing a path can name, and what opening it for data says. The FIFO has no writer: an
// open that waited for one would never return.
TEST(RegularFile, OpensOnlyRegularFilesAndSaysWhatElseItFound) {
    mtest::ScratchModuleDir dir;
    const fs::path d = dir.Path();
    std::ofstream(d / "file.txt") << "text";
    fs::create_directory(d / "dir");
    // Creates the FIFO that both "pipe" and "link_to_pipe" name.
    ASSERT_EQ(mkfifo((d / "pipe").c_str(), 0600), 0);
    fs::create_symlink("file.txt", d / "link_to_file");
    fs::create_symlink("pipe", d / "link_to_pipe");
    // Binding a Unix socket to a path creates the "sock" entry in the directory.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock_path = (d / "sock").string();
    // sun_path is a fixed-size array, so the scratch path plus its terminating NUL must fit before
    // strcpy copies it.
    ASSERT_LT(sock_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, sock_path.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        const char* name;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"file.txt", std::nullopt},
        {"link_to_file", std::nullopt},
        {"missing", "No such file or directory"},
        {"dir", "Is a directory"},
        {"pipe", "Not a regular file (a FIFO)"},
        {"link_to_pipe", "Not a regular file (a FIFO)"},
        {"sock", "No such device or address"},  // a socket cannot even be opened
    };
    const std::vector<std::string> fifos = {(d / "pipe").string()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> error;
        int fd = -1;
        // The lambda captures error and fd by reference, so both are set by the call.
        EXPECT_TRUE(EndsWithoutWaitingOn(fifos, [&] { error = OpenRegularFile((d / c.name).string(), fd); }));
        EXPECT_EQ(error, c.error);
        if (!c.error) {
            ASSERT_GE(fd, 0);
            // The zeroed buffer keeps the four bytes read NUL-terminated for EXPECT_STREQ.
            char text[8] = {};
            EXPECT_EQ(read(fd, text, sizeof text), 4) << "reads as a plain blocking file";
            EXPECT_STREQ(text, "text");
            close(fd);
        } else {
            // On failure the descriptor keeps the -1 it started with.
            EXPECT_EQ(fd, -1);
        }
    }
    // Only the descriptor is closed; the socket's directory entry goes when the scratch directory
    // is removed.
    close(sock);
}

}  // namespace
