#!/usr/bin/env bash
# Builds everything and runs every test headless: a virtual X server, Mesa's software OpenGL and
# SDL's dummy sound driver. Extra arguments go to ctest (e.g. -R Camera).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
./scripts/build.sh
rm -f imgui.ini
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
# -noreset: the virtual X server would otherwise reset whenever its last client leaves, and a test that
# connects during the reset finds no display (the game then refuses to start: it shows no window).
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
