#!/usr/bin/env bash
# Runs ctest with the given arguments headless (scripts/headless.sh) on two virtual displays at once:
# the tests labelled own-display, which play through the X server's one pointer and keyboard or read
# back what it shows, one at a time on a display of their own; all the others, JOBS at a time (default:
# every core), on the second. Each set thus runs beside the other rather than after it. Fails when
# either set fails; the own-display set's output follows the other's.
set -euo pipefail
cd "$(dirname "$0")/.."
# The test lists are gathered from the test binaries when ctest starts (and rewritten when a binary is
# newer than its list): gathered once here, so that the two runs below only read them, never both
# write one at a time.
./scripts/headless.sh ctest "$@" -N > /dev/null
alone_log=$(mktemp)
./scripts/headless.sh ctest "$@" -L '^own-display$' > "$alone_log" 2>&1 &
alone=$!
status=0
./scripts/headless.sh ctest "$@" -j"${JOBS:-$(nproc)}" -LE '^own-display$' || status=$?
wait "$alone" || status=$?
cat "$alone_log"
rm -f "$alone_log"
exit "$status"
