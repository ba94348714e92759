#pragma once
// Opening a file that outside data names (a module's documents, images and sounds) for reading, only
// when it is a regular file: a FIFO would block the open until some writer came, a device may never end,
// and a directory is no file at all. The file is opened without blocking and then examined, in one step,
// so nothing can be swapped in between the check and the open.
#include <optional>
#include <string>

// Nothing and `fd` open for reading (the caller closes it), or the reason with `fd` untouched: the
// system's text for a failed open ("No such file or directory"), "Is a directory", or
// "Not a regular file (a FIFO)" and the like for sockets and devices.
std::optional<std::string> OpenRegularFile(const std::string& path, int& fd);
