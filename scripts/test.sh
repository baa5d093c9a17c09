#!/usr/bin/env bash
# Sets up, builds (the Linux show, its tools and tests, and the Windows show)
# and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j"$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$root/build"
ctest -j"$jobs" --output-on-failure
