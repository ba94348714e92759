#pragma once
// Thins out a log line that a fault can trigger once per agent per tick: Due lets through the 1st, 2nd,
// 4th, 8th, ... call, so the fault is still seen and the log grows only with the logarithm of how often
// it happened. Safe to call from worker threads.
#include <atomic>
#include <bit>

#include "Engine/Types.h"

class LogThrottle {
public:
    bool Due() { return std::has_single_bit(m_calls.fetch_add(1, std::memory_order_relaxed) + 1); }

private:
    std::atomic<u64> m_calls{0};
};
