#pragma once
// Measures the lifetime of a scope and writes it, in float milliseconds with microsecond
// resolution, to the float it was given. Used for the frame swap and every simulation stage.
#include <chrono>

// A duration as float milliseconds, truncated to whole microseconds first: 999 ns is 0 ms, 2.5 ms
// stays 2.5. Frame times and stage timings all read this way.
inline float ElapsedMs(std::chrono::nanoseconds elapsed) {
    return static_cast<float>(elapsed.count() / 1000) / 1000.0f;
}

class ScopedTimer {
public:
    explicit ScopedTimer(float* out_ms) : m_out_ms(out_ms), m_start(std::chrono::steady_clock::now()) {}
    ~ScopedTimer() { *m_out_ms = ElapsedMs(std::chrono::steady_clock::now() - m_start); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    float* m_out_ms;
    std::chrono::steady_clock::time_point m_start;
};
