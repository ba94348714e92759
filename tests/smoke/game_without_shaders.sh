#!/usr/bin/env bash
# Starts the game with its module but without shaders/, clicks "1v1" in the menu, and expects the game to
# end on the first shader it cannot open with status 1 and the error lines. Which shader comes first
# depends on whether the map's overview has been baked by the battle's first frame. The menu's music plays on
# SDL's dummy sound driver meanwhile, whose thread feeds the mixer: a game that left that thread running
# while the process ended would abort inside the sound library now and then (status 134), so the game is
# run many times, several at once.
# Each run plays on a virtual display of its own (its own pointer, nothing else on it), so runs and other
# tests never click into each other's windows. The "Options" window is placed by a saved layout at the top
# left, where the click finds "1v1" as the menu draws it.
# Usage: game_without_shaders.sh <game> <runs> <runs at once>. Run from the directory holding Modules/.
set -u
game=$1
runs=$2
at_once=$3
root=$PWD
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SMOKE FAILED: needs Xvfb and xdotool (scripts/setup.sh)"; exit 1; }

# One run on display $2; its log and status go to $results/$1.*
one_run() {
  local n=$1 display=$2 play log pid status wid
  play=$(mktemp -d)
  log=$results/$n.log
  ln -s "$root/Modules" "$play/Modules"
  printf '[Window][Options]\nPos=0,0\nSize=360,420\nCollapsed=0\n\n' > "$play/imgui.ini"
  (cd "$play" && exec env DISPLAY="$display" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 "$game") > "$log" 2>&1 &
  pid=$!
  # Until the menu is up (its module loaded and its window shown), then click "1v1" until the game ends:
  # the first frames of the menu, or a busy machine, can let a click pass unseen. Clicks after the one that
  # started the battle reach the battle screen, which ends the game in its first frame. The limits only
  # bound a run that went wrong.
  for _ in $(seq 1 600); do
    grep -q "^MOD INFO: Finished loading module " "$log" && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  for _ in $(seq 1 90); do
    kill -0 "$pid" 2> /dev/null || break
    wid=$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" --name '^Quillmarch$' 2> /dev/null | head -n 1)
    if [ -n "$wid" ]; then
      DISPLAY=$display xdotool mousemove --window "$wid" 200 300 mousemove --window "$wid" 20 127 click 1 2> /dev/null
    fi
    for _ in $(seq 1 20); do
      kill -0 "$pid" 2> /dev/null || break
      sleep 0.1
    done
  done
  if kill -0 "$pid" 2> /dev/null; then
    kill -KILL "$pid" 2> /dev/null
    echo "still running after clicking \"1v1\" for three minutes: killed" >> "$log"
  fi
  wait "$pid"
  status=$?
  echo "$status" > "$results/$n.status"
  rm -rf "$play"
}

# A virtual display per lane, on a number the X server picks itself (no race with other displays).
xvfb_pids=()
displays=()
stop_displays() {
  for p in "${xvfb_pids[@]}"; do kill "$p" 2> /dev/null; done
  rm -rf "$results"
}
trap stop_displays EXIT
for lane in $(seq 1 "$at_once"); do
  fd_file=$results/display.$lane
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3> "$fd_file" > /dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  [ -s "$fd_file" ] || { echo "SMOKE FAILED: no virtual display"; exit 1; }
  displays+=(":$(head -n 1 "$fd_file")")
done

lane_runs() {
  local lane=$1 n
  trap - EXIT
  for ((n = lane; n <= runs; n += at_once)); do one_run "$n" "${displays[$((lane - 1))]}"; done
}
lanes=()
for lane in $(seq 1 "$at_once"); do
  lane_runs "$lane" &
  lanes+=($!)
done
wait "${lanes[@]}"

aborted=0
failed=0
for n in $(seq 1 "$runs"); do
  log=$results/$n.log
  status=$(cat "$results/$n.status")
  why=
  if [ "$status" -ne 1 ]; then
    why="exit status $status, expected 1"
  elif ! grep -qxE "RENDER ERROR: File location : shaders/v2/[A-Za-z]+\.glsl " "$log"; then
    why="no error naming the shader file"
  elif ! grep -qx "Error while opening the file. No such file or directory" "$log"; then
    why="no error from opening the file"
  elif grep -q "^AUDIO ERROR: Failed to open SDL audio device" "$log"; then
    why="the sound device did not open: nothing played while the game ended"
  fi
  if [ -n "$why" ]; then
    if [ "$status" -eq 134 ]; then aborted=$((aborted + 1)); else failed=$((failed + 1)); fi
    echo "run $n: $why; its log:"
    cat "$log"
  fi
done
echo "$runs runs, $at_once at once: $aborted aborted, $failed failed otherwise"
[ "$aborted" -eq 0 ] && [ "$failed" -eq 0 ] || { echo "SMOKE FAILED"; exit 1; }
echo "SMOKE PASSED"
