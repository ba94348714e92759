#pragma once
// Always-on assertion: a broken invariant aborts in every build, printing where it broke and the
// condition as written. Conditions carry their message: QM_ASSERT(id < size && "out of range sound id").
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void AssertFailed(const char* condition, const char* file, int line, const char* function) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", file, line, function, condition);
    std::fflush(stderr);
    std::abort();
}

#define QM_ASSERT(cond) ((cond) ? static_cast<void>(0) : AssertFailed(#cond, __FILE__, __LINE__, __func__))
