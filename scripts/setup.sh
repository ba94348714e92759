#!/usr/bin/env bash
# Installs everything Quillmarch needs to build, test and benchmark on Debian 12.
# Safe to run again: apt skips what is already there.
set -euo pipefail

PACKAGES=(
  cmake g++ pkg-config git
  libsdl2-dev libsdl2-image-dev libimgui-dev libstb-dev
  nlohmann-json3-dev libtbb-dev libglm-dev python3-glad
  libopenal-dev libsndfile1-dev
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri mesa-utils libxtst-dev xdotool
  libnanoflann-dev libdlib-dev
  python3-pil python3-numpy flac lame
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
