#!/usr/bin/env bash
# Starts the game, waits for its main loop, closes it the way a window manager would (SDL turns
# SIGTERM into a quit event) and checks the log and the exit status.
# Usage: game_starts.sh <game> [-m <shell command>] [extended regex that some log line must match]...
# Run from the directory holding shaders/ and Modules/. The game plays in a scratch directory that links
# to them, so the window layout it saves on quitting (imgui.ini) does not land in the source tree, where
# the next real game would open with the windows of a two-second run.
# With -m the game plays a copy of the modules instead, changed by running the command in the copy of
# Modules/Vanilla: a module holding a bad file. The game may then end on its own, when the module does
# not load, but however it ends it must have said why and shut down as ever; it ran no game then, and
# its exit status says so (1).
# A game still running QUIT_LIMIT seconds (default 30) after the quit request is hung in its teardown:
# it is killed and the run fails with status 2.
set -u
game=$1
shift
change=
if [ "${1:-}" = "-m" ]; then
  change=$2
  shift 2
fi
log=$(mktemp)
play=$(mktemp -d)
trap 'rm -rf "$log" "$play"' EXIT
ln -s "$PWD/shaders" "$play/shaders"
if [ -n "$change" ]; then
  cp -r "$PWD/Modules" "$play/Modules"
  (cd "$play/Modules/Vanilla" && bash -ec "$change") || { echo "SMOKE FAILED: could not change the module"; exit 1; }
else
  ln -s "$PWD/Modules" "$play/Modules"
fi
(cd "$play" && exec "$game") > "$log" 2>&1 &
pid=$!
# Until the first activity has loaded its module, or failed to: a game whose module does not load ends on
# its own, and a signal sent while it shuts down would end it before it could say so.
for _ in $(seq 1 600); do
  grep -q -e "^MOD INFO: Finished loading module " -e "^ENGINE ERROR: Failed to create base activity$" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "^ENGINE ERROR: Failed to create base activity$" "$log"; then
  sleep 1
  kill -TERM "$pid" 2>/dev/null
fi
quit_limit=${QUIT_LIMIT:-30}
for _ in $(seq 1 $((quit_limit * 10))); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
hung=0
if kill -0 "$pid" 2>/dev/null; then
  hung=1
  kill -KILL "$pid" 2>/dev/null
fi
wait "$pid"
status=$?
cat "$log"
if [ "$hung" -eq 1 ]; then
  echo "SMOKE FAILED: still running ${quit_limit} s after the quit request"
  exit 2
fi
fail() { echo "SMOKE FAILED: $1"; exit 1; }
grep -Eq "^ENGINE INFO: Commit: [0-9a-f]{40}$" "$log" || fail "no commit line"
grep -q "^ENGINE INFO: Available displays$" "$log" || fail "no display list"
grep -Eq "^ENGINE INFO: Display 0 resolution  : [0-9]+x[0-9]+$" "$log" || fail "display 0 not listed"
grep -q "^ENGINE INFO: Creating window: {name: Quillmarch, " "$log" || fail "no window line"
version=$(sed -n 's/^ENGINE INFO:     Version: \([0-9]*\)\.\([0-9]*\).*Core Profile.*/\1 \2/p' "$log")
[ -n "$version" ] || fail "no core-profile OpenGL version in the banner"
read -r major minor <<< "$version"
[ $((major * 100 + minor)) -ge 404 ] || fail "OpenGL $major.$minor is older than 4.4"
grep -q "^ENGINE INFO: Finished Audio Init$" "$log" || fail "audio start-up did not finish"
grep -q "^ENGINE INFO: Start main loop$" "$log" || fail "no main loop"
if [ -z "$change" ]; then
  grep -q "^ENGINE ERROR: Failed to create base activity$" "$log" && fail "no first activity"
fi
for pattern in "$@"; do
  grep -Eq "$pattern" "$log" || fail "no line matching: $pattern"
done
[ "$(tail -n 1 "$log")" = "ENGINE INFO: Terminating" ] || fail "did not end with Terminating"
expected=0
grep -q "^ENGINE ERROR: Failed to create base activity$" "$log" && expected=1
[ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
echo "SMOKE PASSED"
