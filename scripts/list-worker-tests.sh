#!/usr/bin/env bash
# Lists the tests of the plain build ($BUILD_DIR, default: build) that hand work to the task scheduler.
# Each test runs on its own with a small preloaded library that counts the tasks given to oneTBB:
# tbb::detail::r1::spawn (parallel loops and task groups, so every KdTree build of two points or more)
# and tbb::detail::r1::enqueue (parallel::Async, the slot computations). These, with the tests that
# start threads of their own and one that plays through SDL's sound device (whose thread runs our
# mixing callback), are the tests the ThreadSanitizer stage must run (QM_THREAD_TESTS in
# tests/CMakeLists.txt). Runs under scripts/headless.sh, as the tests do; JOBS caps the parallel runs.
# Extra arguments go to the test binary (e.g. --gtest_filter='KdTree*').
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/tests/quillmarch_tests"
COUNTER="$PWD/$BUILD_DIR/worker-task-counter.so"
[[ -x "$BIN" ]] || { echo "build the tests first: $BIN" >&2; exit 1; }

g++ -std=c++20 -O1 -shared -fPIC -x c++ - -o "$COUNTER" -ldl <<'EOF'
#include <dlfcn.h>
#include <atomic>
#include <cstdio>
namespace tbb::detail {
namespace d1 { class task; class task_group_context; class task_arena_base; }
namespace r1 {
namespace { std::atomic<long> g_tasks{0}; }
struct Report { ~Report() { if (g_tasks) std::fprintf(stderr, "WORKER TASKS %ld\n", g_tasks.load()); } } g_report;
void spawn(d1::task& t, d1::task_group_context& c) {
    using F = void (*)(d1::task&, d1::task_group_context&);
    static const F next = reinterpret_cast<F>(dlsym(RTLD_NEXT, "_ZN3tbb6detail2r15spawnERNS0_2d14taskERNS2_18task_group_contextE"));
    ++g_tasks;
    next(t, c);
}
void enqueue(d1::task& t, d1::task_arena_base* a) {
    using F = void (*)(d1::task&, d1::task_arena_base*);
    static const F next = reinterpret_cast<F>(dlsym(RTLD_NEXT, "_ZN3tbb6detail2r17enqueueERNS0_2d14taskEPNS2_15task_arena_baseE"));
    ++g_tasks;
    next(t, a);
}
}  // namespace r1
}  // namespace tbb::detail
EOF

export MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0 COUNTER BIN
"$BIN" --gtest_list_tests "$@" | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' |
  ./scripts/headless.sh xargs -P "${JOBS:-$(nproc)}" -I{} sh -c \
    'LD_PRELOAD="$COUNTER" "$BIN" --gtest_filter="$1" 2>&1 >/dev/null | grep -q "^WORKER TASKS" && echo "$1" || true' _ {} |
  sort
