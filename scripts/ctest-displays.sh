#!/usr/bin/env bash
# Runs ctest with the given arguments headless (scripts/headless.sh) on three virtual displays at once.
# The tests labelled own-display play through the X server's one pointer and keyboard or read back what
# it shows, so each needs a display to itself: the end-to-end run (label end-to-end), longer than all
# the others of its kind together, on one; the rest of them one at a time on another; all the other
# tests, JOBS at a time (default: every core), on the third. Each set thus runs beside the others
# rather than after them. Fails when any set fails; the own-display sets' output follows the rest's.
set -euo pipefail
cd "$(dirname "$0")/.."
# The test lists are gathered from the test binaries when ctest starts (and rewritten when a binary is
# newer than its list): gathered once here, so that the runs below only read them, never write one at
# the same time.
./scripts/headless.sh ctest "$@" -N > /dev/null
# Each run searches for a free display from a number of its own: started together, two searches from
# the same number could both pick one display.
alone_log=$(mktemp)
e2e_log=$(mktemp)
QM_DISPLAY_FROM=200 ./scripts/headless.sh ctest "$@" -L '^own-display$' -LE '^end-to-end$' > "$alone_log" 2>&1 &
alone=$!
QM_DISPLAY_FROM=300 ./scripts/headless.sh ctest "$@" -L '^end-to-end$' > "$e2e_log" 2>&1 &
e2e=$!
# The display-bound tests run one at a time, each waiting on its frames: on a machine the other tests
# keep busy they would stand in line for a core behind them and end last. Those others yield first.
status=0
QM_DISPLAY_FROM=100 nice -n 10 ./scripts/headless.sh ctest "$@" -j"${JOBS:-$(nproc)}" -LE '^own-display$' || status=$?
wait "$alone" || status=$?
wait "$e2e" || status=$?
cat "$alone_log" "$e2e_log"
rm -f "$alone_log" "$e2e_log"
exit "$status"
