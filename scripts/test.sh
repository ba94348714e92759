#!/usr/bin/env bash
# Builds everything and runs every test headless (scripts/headless.sh: a virtual X server, Mesa's
# software OpenGL and SDL's dummy sound driver), the tests that need a display to themselves beside the
# rest (scripts/ctest-displays.sh). Extra arguments go to ctest (e.g. -R Camera).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
./scripts/build.sh
# intercept_tls_get_addr=0: the leak checker keeps its own record of the thread-local blocks of libraries
# loaded at run time (the GL driver's), and when such a block starts 16 bytes into a page it reads the
# block's extent from the 16 bytes before it. For a block from the sanitizer's own heap those bytes are a
# chunk header: the check then scans from a small address and dies ("Tracer caught signal 11") after the
# test passed. The blocks are heap chunks that the thread's own records point to, so the check still
# reaches what they hold.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0"
./scripts/ctest-displays.sh --test-dir "$BUILD_DIR" --output-on-failure "$@"
