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

# Runs ctest with the arguments given and fails when it fails, or when it
# reports a test skipped, disabled or not run that tests/allowed_skips.txt
# does not list (a skipped test is not a passed one).
run_ctest() {
  local log status unexpected
  log=$(mktemp)
  set +e
  ctest "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  unexpected=$(sed -n '/^The following tests did not run:/,/^$/p' "$log" |
    sed -nE 's/^[[:space:]]*[0-9]+ - (.+) \((Skipped|Disabled|Not Run)\)$/\1/p' |
    grep -vxF -f <(grep -vE '^[[:space:]]*(#|$)' "$root/tests/allowed_skips.txt") || true)
  rm -f "$log"
  if [ -n "$unexpected" ]; then
    echo "test.sh: tests skipped or not run (not in tests/allowed_skips.txt):" >&2
    echo "$unexpected" | sed 's/^/  /' >&2
    return 1
  fi
  return "$status"
}

cd "$root/build"
run_ctest -j"$jobs" --output-on-failure

# The fuzz targets (file readers that take outside input) run for a bounded
# time in a separate clang build.
if [ -d "$root/tests/fuzz" ] && [ "${LUMINAL_SKIP_FUZZ:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DLUMINAL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$root/build-fuzz" -j"$jobs"
  cd "$root/build-fuzz"
  run_ctest -j"$jobs" -L fuzz --output-on-failure
fi
