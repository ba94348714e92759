#pragma once
// The game's one log writer. Every line is "AREA LEVEL: text", formatted printf-style by the caller,
// e.g. Log("RENDER WARN: TextureManager: Texture %s not found returning nullptr\n", path).
// The full text, prefix included, is written exactly as given (a few messages end without a newline).
#include <functional>
#include <string>

#if defined(__GNUC__)
#define QM_PRINTF_FORMAT(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define QM_PRINTF_FORMAT(fmt_index, first_arg)
#endif

void Log(const char* fmt, ...) QM_PRINTF_FORMAT(1, 2);

// Redirects log output (tests capture it). An empty sink restores standard output.
// The sink may be called from worker threads; calls are serialised.
using LogSink = std::function<void(const std::string&)>;
void SetLogSink(LogSink sink);

// Captures every log line written during its lifetime, and restores standard output afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const;
    bool Contains(const std::string& needle) const;
    void Clear();

private:
    struct State;
    State* m_state;
};
