#!/usr/bin/env bash
# Runs a command as every test runs: under a virtual X server, with Mesa's software OpenGL and SDL's
# dummy sound driver, from the repository root, with no window positions remembered from a last run.
# The display is the first free one from QM_DISPLAY_FROM (default 99).
set -euo pipefail
cd "$(dirname "$0")/.."
rm -f imgui.ini
# -noreset: the virtual X server would otherwise reset whenever its last client leaves, and a test that
# connects during the reset finds no display (the game then refuses to start: it shows no window).
exec xvfb-run -a -n "${QM_DISPLAY_FROM:-99}" -s "-screen 0 1920x1080x24 -noreset" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$@"
