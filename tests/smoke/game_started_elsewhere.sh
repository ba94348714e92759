#!/usr/bin/env bash
# Starts the game from a directory that holds neither shaders/ nor Modules/, as a player who starts it
# from the home directory does. It cannot load its module: it must say so, name the working directory it
# searched and where to start it from, shut down as ever and end with a failure status.
# Usage: game_started_elsewhere.sh <game>
set -u
game=$1
log=$(mktemp)
play=$(mktemp -d)
trap 'rm -rf "$log" "$play"' EXIT
# The game reports the directory as the operating system resolves it.
where=$(cd "$play" && pwd -P)
# A game that started anyway would run for ever: the timeout ends it, and the status tells.
(cd "$play" && exec timeout 60 "$game") > "$log" 2>&1
status=$?
cat "$log"
fail() { echo "SMOKE FAILED: $1"; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, expected 1"
grep -qx "CLIENT ERROR: error loading module: Could not find module Modules/Vanilla" "$log" || fail "no module error"
grep -qxF "CLIENT ERROR: There is no Modules/Vanilla in the working directory $where: start the game from the repository root, as scripts/run.sh does" "$log" ||
  fail "the working directory searched and where to start from are not named"
grep -qx "ENGINE ERROR: Failed to create base activity" "$log" || fail "no first-activity error"
[ "$(tail -n 1 "$log")" = "ENGINE INFO: Terminating" ] || fail "did not shut down as ever"
echo "SMOKE PASSED"
