#pragma once
// Opening a FIFO for reading blocks until some writer comes. Code that must refuse one is run through
// this guard, so that a regression fails its test instead of hanging the whole suite.
#include <fcntl.h>
#include <unistd.h>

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
