#!/usr/bin/env bash
# Starts and closes the game many times, a few at once, with Mesa's software renderer at its defaults
# (rasteriser threads and shader cache on, as a player's machine has them): the teardown at exit must
# never hang. Each run is game_starts.sh, which fails with status 2 when the game outlives its quit.
# Usage: game_quits_repeatedly.sh <game> <runs> <runs at once>
set -u
game=$1
runs=$2
at_once=$3
here=$(cd "$(dirname "$0")" && pwd)
unset LP_NUM_THREADS MESA_SHADER_CACHE_DISABLE
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

one_run() {
  "$here/game_starts.sh" "$game" > "$results/$1.log" 2>&1
  echo $? > "$results/$1.status"
}

started=0
while [ "$started" -lt "$runs" ]; do
  for _ in $(seq 1 "$at_once"); do
    [ "$started" -lt "$runs" ] || break
    started=$((started + 1))
    one_run "$started" &
  done
  wait
done

hangs=0
failures=0
for i in $(seq 1 "$runs"); do
  status=$(cat "$results/$i.status")
  case "$status" in
    0) ;;
    2) hangs=$((hangs + 1)); echo "run $i hung at exit; its log:"; cat "$results/$i.log" ;;
    *) failures=$((failures + 1)); echo "run $i failed (status $status); its log:"; cat "$results/$i.log" ;;
  esac
done
echo "$runs runs, $at_once at once: $hangs hung, $failures failed"
[ "$hangs" -eq 0 ] && [ "$failures" -eq 0 ] || { echo "SMOKE FAILED"; exit 1; }
echo "SMOKE PASSED"
