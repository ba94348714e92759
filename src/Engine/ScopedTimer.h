#pragma once
// Measures the lifetime of a scope and writes it, in float milliseconds with microsecond
// resolution, to the float it was given. Used for the frame swap and every simulation stage.
#include <chrono>

class ScopedTimer {
public:
    explicit ScopedTimer(float* out_ms) : m_out_ms(out_ms), m_start(std::chrono::steady_clock::now()) {}
    ~ScopedTimer() {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
        *m_out_ms = static_cast<float>(ns / 1000) / 1000.0f;
    }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

private:
    float* m_out_ms;
    std::chrono::steady_clock::time_point m_start;
};
