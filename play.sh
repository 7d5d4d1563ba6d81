#!/usr/bin/env bash
# Sets up and builds everything, then starts the game from its runnable folder.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh"
cd "$root/build/game"
exec ./redav
