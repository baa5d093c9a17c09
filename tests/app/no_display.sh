#!/usr/bin/env bash
# Starts the show with no display it can reach and no video driver asked
# for: it must end at once with exit code 1 and one line on stderr (no line
# of a library before it) that names the cause, not play on SDL's offscreen
# fallback with no window. Runs in its own temporary folder.
# Usage: no_display.sh <path to luminal>
set -u
show=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
# environment | the whole of stderr
while IFS='|' read -r environment expected; do
  # shellcheck disable=SC2086
  env -u SDL_VIDEODRIVER $environment SDL_AUDIODRIVER=dummy timeout 60 "$show" >out.txt 2>err.txt
  code=$?
  if [ "$code" -ne 1 ] || [ "$(cat err.txt)" != "$expected" ]; then
    echo "with $environment: exit code $code (expected 1), stderr:"
    cat err.txt
    echo "expected: $expected"
    failures=$((failures + 1))
  fi
done <<'CASES'
-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR|luminal: no display to show on: DISPLAY is not set (nor WAYLAND_DISPLAY)
-u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/nonexistent|luminal: no display to show on: DISPLAY is not set (nor WAYLAND_DISPLAY)
-u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:97|luminal: no display to show on: no X server answers at DISPLAY=:97
-u DISPLAY XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=wayland-9|luminal: no display to show on: no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9
CASES
if [ "$failures" -ne 0 ]; then exit 1; fi
echo "no display: exit code 1 with the one line naming the cause, in every case"
