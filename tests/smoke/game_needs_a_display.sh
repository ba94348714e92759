#!/usr/bin/env bash
# Starts the game without a display it can open, and without SDL_VIDEODRIVER: SDL then falls back to a
# driver that shows nothing, and the game must say why and stop with a failure status instead of running
# unseen. Two ways to be without one: DISPLAY unset, and DISPLAY naming a display that no X server runs.
# Usage: game_needs_a_display.sh <game>, run from the directory holding shaders/ and Modules/.
set -u
game=$1
log=$(mktemp)
play=$(mktemp -d)
trap 'rm -rf "$log" "$play"' EXIT
ln -s "$PWD/shaders" "$play/shaders"
ln -s "$PWD/Modules" "$play/Modules"
fail() { echo "SMOKE FAILED: $1"; exit 1; }

# Runs the game with the environment changes given and checks that it refused to start, saying what the
# extended regex $1 matches.
refuses() {
  local said=$1
  shift
  # A game that started anyway would run for ever: the timeout ends it, and the status tells.
  (cd "$play" && exec env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" timeout 60 "$game") > "$log" 2>&1
  local status=$?
  cat "$log"
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  grep -Eq "^ENGINE ERROR: No display to open a window on: $said" "$log" || fail "no error saying: $said"
  [ "$(tail -n 1 "$log")" = "ENGINE ERROR: init_SDL failed, terminating" ] || fail "did not end with the start-up failure"
  grep -q "^ENGINE INFO: Creating window" "$log" && fail "a window was created"
  return 0
}

driver='SDL fell back to its "(offscreen|dummy)" video driver, which shows nothing'
echo "--- DISPLAY unset"
refuses "$driver \\(set DISPLAY, or choose a driver with SDL_VIDEODRIVER\\)$" -u DISPLAY

# A display number that no X server holds: neither its socket nor its lock file exists.
number=4710
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
echo "--- DISPLAY=:$number, which no X server runs"
refuses "the display \":$number\" that DISPLAY names could not be opened, and $driver \\(start its X server or set DISPLAY to a display that runs, or choose a driver with SDL_VIDEODRIVER\\)$" DISPLAY=":$number"
echo "SMOKE PASSED"
