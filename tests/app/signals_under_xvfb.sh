#!/usr/bin/env bash
# Starts the show on a virtual X display for each of SIGINT, SIGTERM, SIGHUP
# and SIGSEGV, waits for its window, sends the signal and expects the
# display to be restored (its one line on stderr) and the process to end by
# that signal. Writes only into its own temporary folder (no core files).
# Usage: signals_under_xvfb.sh <path to luminal>
set -u
show=$1
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 1; }
work=$(mktemp -d)
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
ulimit -c 0

cd "$(dirname "$show")"
failed=0
for name in INT TERM HUP SEGV; do
  number=$(kill -l "$name")
  DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$show" 2>"$work/$name.err" &
  pid=$!
  window=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name "watched best in FULLQELT" | head -1)
  if [ -z "$window" ]; then echo "SIG$name: no window appeared"; kill -9 $pid; failed=1; continue; fi
  sleep 1
  kill -s "$name" $pid
  code=none
  for _ in $(seq 300); do
    if ! kill -0 $pid 2>/dev/null; then wait $pid; code=$?; break; fi
    sleep 0.1
  done
  if [ "$code" = none ]; then echo "SIG$name: still running 30 s later"; kill -9 $pid; failed=1; continue; fi
  if [ "$code" -ne $((128 + number)) ]; then echo "SIG$name: exit status $code, expected $((128 + number))"; failed=1; fi
  if ! grep -q "^luminal: ended by signal $number .*display restored" "$work/$name.err"; then
    echo "SIG$name: no restore line; stderr was:"; cat "$work/$name.err"; failed=1
  fi
  echo "SIG$name: status $code, $(grep '^luminal:' "$work/$name.err")"
done
exit $failed
