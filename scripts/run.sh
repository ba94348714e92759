#!/usr/bin/env bash
# Builds the game and starts it from the repository root, where shaders/ and Modules/Vanilla/ live.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh --target quillmarch
# Mesa's shader disk-cache thread can deadlock the context teardown at exit with software OpenGL.
export MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true}
exec ./"${BUILD_DIR:-build}"/quillmarch
