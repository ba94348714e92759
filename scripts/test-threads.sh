#!/usr/bin/env bash
# Builds the tests whose code runs on worker threads with ThreadSanitizer into $BUILD_DIR (default:
# build-tsan) and runs them: the suites whose names end in "Threads" and the tests QM_THREAD_TESTS names,
# gathered into quillmarch_thread_tests (see tests/CMakeLists.txt), down to whole battles of the shipped
# module and the battle screen in its window, the end-to-end run and the game's own runs. In this build
# the parallel loops and tasks run on a small pool of our own std::threads instead of TBB
# (src/Engine/Parallel.h), so what the sanitizer reports is ours. They run headless as the plain suite
# does (scripts/headless.sh). Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build-tsan}
QM_SANITIZE=thread ./scripts/build.sh --target quillmarch_thread_tests quillmarch_e2e quillmarch
# The stress battle's soak in its short form: its ticks are the ones every other battle here runs, and
# under the sanitizer the long one would outlast the rest of the stage.
export QM_SOAK_WARMUP=${QM_SOAK_WARMUP:-5} QM_SOAK_TICKS=${QM_SOAK_TICKS:-5}
export TSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/tsan.supp halt_on_error=1 second_deadlock_stack=1"
./scripts/ctest-displays.sh --test-dir "$BUILD_DIR" --output-on-failure -R '^tsan[.]' "$@"
