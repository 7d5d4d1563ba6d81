#!/usr/bin/env bash
# Installs whatever the build needs (Debian packages), configures and builds into build/,
# which also lays out the runnable folder build/game/. Quiet when nothing changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

packages=(cmake g++ make pkg-config libsfml-dev libglew-dev libgl-dev libopenal-dev libopenal1
  libstb-dev liblua5.2-dev libvorbis-dev libgtest-dev nlohmann-json3-dev espeak-ng
  xvfb xauth libgl1-mesa-dri)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q >/dev/null
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build build -j "$jobs" -- --no-print-directory 2>&1 | { grep -v -E '^(\[ *[0-9]+%\]|Consolidate compiler generated dependencies|Scanning dependencies)' || true; }
exit "${PIPESTATUS[0]}"
