#!/usr/bin/env bash
# Sets up, builds and plays the show (fullscreen; Escape ends it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLUMINAL_DEBUG_CHECKS=OFF
cmake --build "$root/build" -j"$(nproc)"
cd "$root/build/bin"
exec ./luminal
