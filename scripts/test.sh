#!/usr/bin/env bash
# Sets up, builds (the Linux show, its tools and tests, and the Windows show)
# and runs every test headless.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/setup.sh"
# Warnings are errors here (also in the Windows cross build), and the debug
# checks are built in.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DLUMINAL_WERROR=ON -DLUMINAL_DEBUG_CHECKS=ON
cmake --build "$root/build" -j"$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$root/build"
ctest -j"$jobs" --output-on-failure

# The fuzz targets (file readers that take outside input) run for a bounded
# time in a separate clang build.
if [ -d "$root/tests/fuzz" ] && [ "${LUMINAL_SKIP_FUZZ:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DLUMINAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$root/build-fuzz" -j"$jobs"
  cd "$root/build-fuzz"
  ctest -j"$jobs" -L fuzz --output-on-failure
fi
