#pragma once
// Always-on assertion: broken invariants stop the program in release builds too, with the
// condition and a message, e.g. QM_ASSERT(id < m_sounds.size(), "out of range sound id").
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s && \"%s\" (%s:%d)\n", condition, message, file, line);
    std::abort();
}

#define QM_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : AssertFailed(#condition, message, __FILE__, __LINE__))
