#!/usr/bin/env bash
# Builds the game and starts it from the repository root, where shaders/ and Modules/Vanilla/ live.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target quillmarch
exec ./"${BUILD_DIR:-build}"/quillmarch
