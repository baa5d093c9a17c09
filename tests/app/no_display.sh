#!/usr/bin/env bash
# Starts the show with no display and no video driver asked for: it must end
# at once with exit code 1 and a one-line message, not play on SDL's
# offscreen fallback with no window. Runs in its own temporary folder.
# Usage: no_display.sh <path to luminal>
set -u
show=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 60 "$show" >out.txt 2>err.txt
code=$?
cat err.txt
if [ "$code" -ne 1 ]; then echo "exit code $code, expected 1"; exit 1; fi
# (libwayland may add its own line about XDG_RUNTIME_DIR while SDL probes.)
if [ "$(grep -c '^luminal:' err.txt)" -ne 1 ] || ! grep -q "^luminal: no display to show on" err.txt; then
  echo "expected one line 'luminal: no display to show on ...'"
  exit 1
fi
echo "no display: exit code 1 with the message"
