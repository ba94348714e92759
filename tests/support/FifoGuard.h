#pragma once
// Opening a FIFO for reading blocks until some writer comes. Code that must refuse one is run through
// this guard, so that a regression fails its test instead of hanging the whole suite.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs `body` on the calling thread (it may need the thread's GL context) and reports whether it ended
// within `limit`. Should it not have, a watchdog thread opens every FIFO of `fifos` for writing and closes
// it again, over and over until `body` ends: a reader blocked in open() gets its writer and then end of
// file, and `body` finishes with whatever it makes of that.
inline bool EndsWithoutWaitingOn(const std::vector<std::string>& fifos, const std::function<void()>& body,
                                 std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool late = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, limit, [&] { return done; })) return;
        late = true;
        while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; })) {
            for (const std::string& fifo : fifos) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        }
    });
    body();
    {
        const std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    return !late;
}

// Runs `body` on the calling thread and tells whether it opened `fifo`, for reading or for writing, without
// a time limit: a watcher thread meets each such open as it happens, so `body` never waits on the FIFO.
// A reader, blocked in open() until a writer comes, is given one that leaves at once (it then reads end of
// file); a writer, blocked until a reader comes, is given one that drains what it writes until it closes.
inline bool OpensFifo(const std::string& fifo, const std::function<void()>& body) {
    std::atomic<bool> done{false};
    std::atomic<bool> opened{false};
    std::thread watcher([&] {
        while (!done) {
            // Succeeds only while some reader has the FIFO open, or waits to.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                opened = true;
                ::close(writer);
            }
            // Never waits; a writer that waits for a reader goes on. Read until it has closed: no data and
            // no writer reads as end of file, no data yet from a writer as EAGAIN.
            const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            if (reader >= 0) {
                char buffer[4096];
                for (;;) {
                    const ssize_t got = ::read(reader, buffer, sizeof buffer);
                    if (got == 0) break;
                    if (got < 0 && errno != EAGAIN) break;
                    opened = true;
                    if (got < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ::close(reader);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    body();
    done = true;
    watcher.join();
    return opened;
}
