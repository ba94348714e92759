#!/usr/bin/env bash
# Configures and builds into $BUILD_DIR (default: build). QM_SANITIZE selects a sanitizer build;
# JOBS caps the parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
./scripts/setup.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DQM_SANITIZE="${QM_SANITIZE:-}" > /dev/null
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" "$@"
