#!/usr/bin/env bash
# Starts the game, waits for its main loop, closes it the way a window manager would (SDL turns
# SIGTERM into a quit event) and checks the log and the exit status.
set -u
game=$1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$game" > "$log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q "ENGINE INFO: Start main loop" "$log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
cat "$log"
grep -Eq "^ENGINE INFO: Commit: [0-9a-f]{40}$" "$log" || { echo "no commit line"; exit 1; }
grep -q "^ENGINE INFO: Creating window: {name: Quillmarch, " "$log" || { echo "no window line"; exit 1; }
grep -q "^ENGINE INFO: Start main loop$" "$log" || { echo "no main loop"; exit 1; }
[ "$(tail -n 1 "$log")" = "ENGINE INFO: Terminating" ] || { echo "did not end with Terminating"; exit 1; }
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
