#!/usr/bin/env bash
# Builds everything and runs every test headless (scripts/headless.sh: a virtual X server, Mesa's
# software OpenGL and SDL's dummy sound driver), the tests that need a display to themselves beside the
# rest (scripts/ctest-displays.sh). Extra arguments go to ctest (e.g. -R Camera).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
./scripts/build.sh
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
./scripts/ctest-displays.sh --test-dir "$BUILD_DIR" --output-on-failure "$@"
