/*
 * Formats each log message into a string, then, under one mutex, passes it to the installed sink
 * or writes it to standard output. LogCapture installs a sink that appends to its own locked
 * buffer until it is destroyed.
 */
#include "Engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::mutex g_sink_mutex;
LogSink g_sink;

// Tries a 512-byte stack buffer first. vsnprintf reports the full length, so a longer message is
// formatted again into a heap string with room for the terminator, then trimmed. The first pass
// uses a copy because a va_list cannot be read twice.
std::string FormatV(const char* fmt, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, args);
    big.resize(static_cast<size_t>(n));
    return big;
}
}  // namespace

void Log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = FormatV(fmt, args);
    va_end(args);

    // The lock is held while the sink runs, so lines from different threads never interleave and a
    // sink must not call Log itself.
    std::lock_guard lock(g_sink_mutex);
    if (g_sink) {
        g_sink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void SetLogSink(LogSink sink) {
    std::lock_guard lock(g_sink_mutex);
    g_sink = std::move(sink);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::string text;
};

// The destructor uninstalls the sink under the same mutex before it deletes the state, so a call
// already in progress finishes first.
LogCapture::LogCapture() : m_state(new State) {
    State* state = m_state;
    SetLogSink([state](const std::string& line) {
        std::lock_guard lock(state->mutex);
        state->text += line;
    });
}

LogCapture::~LogCapture() {
    SetLogSink({});
    delete m_state;
}

std::string LogCapture::Text() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->text;
}

bool LogCapture::Contains(const std::string& needle) const {
    return Text().find(needle) != std::string::npos;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->text.clear();
}
