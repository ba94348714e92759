#!/usr/bin/env bash
# Starts the game without a display and without SDL_VIDEODRIVER: SDL then falls back to a driver that
# shows nothing, and the game must say so and stop with a failure status instead of running unseen.
# Usage: game_needs_a_display.sh <game>, run from the directory holding shaders/ and Modules/.
set -u
game=$1
log=$(mktemp)
play=$(mktemp -d)
trap 'rm -rf "$log" "$play"' EXIT
ln -s "$PWD/shaders" "$play/shaders"
ln -s "$PWD/Modules" "$play/Modules"
# A game that started anyway would run for ever: the timeout ends it, and the status tells.
(cd "$play" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$game") > "$log" 2>&1
status=$?
cat "$log"
fail() { echo "SMOKE FAILED: $1"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -Eq '^ENGINE ERROR: No display to open a window on: SDL fell back to its "(offscreen|dummy)" video driver' "$log" ||
  fail "no error naming the windowless driver"
[ "$(tail -n 1 "$log")" = "ENGINE ERROR: init_SDL failed, terminating" ] || fail "did not end with the start-up failure"
grep -q "^ENGINE INFO: Creating window" "$log" && fail "a window was created"
echo "SMOKE PASSED"
