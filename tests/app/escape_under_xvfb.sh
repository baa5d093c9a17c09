#!/usr/bin/env bash
# Starts the show on a virtual X display, waits for its window, presses
# Escape and expects the process to end by itself with exit code 0.
# Usage: escape_under_xvfb.sh <path to luminal>
set -u
show=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 1; }
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

cd "$(dirname "$show")"
DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$show" &
pid=$!
window=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name "watched best in FULLQELT" | head -1)
if [ -z "$window" ]; then echo "no window appeared"; kill $pid; exit 1; fi
sleep 1
DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
DISPLAY=$display xdotool key --window "$window" Escape
for _ in $(seq 600); do
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    code=$?
    echo "show ended with code $code after Escape"
    exit $code
  fi
  sleep 0.1
done
echo "show still running 60 s after Escape"
kill $pid
exit 1
