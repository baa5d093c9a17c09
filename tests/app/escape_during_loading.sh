#!/usr/bin/env bash
# Measures how long the show takes to end when Escape is pressed, or SIGTERM
# sent, while it loads: starts it on a virtual X display, waits for its
# window, waits DELAY seconds more (by default 3, which lands in the
# environment map step: the black second, the programs and the timeline take
# under two), sends the request and polls every 10 ms until the process is
# gone. Prints one line per try and fails when an end took longer than LIMIT
# seconds (by default 10, far below the step's own length before it ran in
# slices) or did not come with the expected status.
# Usage: escape_during_loading.sh <path to luminal> [tries] [delay] [limit]
set -u
show=$(realpath "$1")
tries=${2:-1}
delay=${3:-3}
limit=${4:-10}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 1; }
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
pid=
trap 'kill $xvfb 2>/dev/null; [ -n "$pid" ] && kill -9 $pid 2>/dev/null' EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
ulimit -c 0

cd "$(dirname "$show")"
failed=0
now() { date +%s.%N; }
for try in $(seq "$tries"); do
  for request in Escape SIGTERM; do
    DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$show" 2>>"${ESCAPE_LOG:-/dev/null}" &
    pid=$!
    window=$(DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --name "watched best in FULLQELT" | head -1)
    if [ -z "$window" ]; then echo "$request: no window appeared"; kill -9 $pid; pid=; failed=1; continue; fi
    sleep "$delay"
    if [ "$request" = Escape ]; then
      DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
      start=$(now)
      DISPLAY=$display xdotool key --window "$window" Escape
      expected=0
    else
      start=$(now)
      kill -s TERM $pid
      expected=$((128 + 15))
    fi
    code=none
    while true; do
      if ! kill -0 $pid 2>/dev/null; then wait $pid; code=$?; break; fi
      elapsed=$(echo "$(now) - $start" | bc)
      if [ "$(echo "$elapsed > $limit + 50" | bc)" = 1 ]; then break; fi
      sleep 0.01
    done
    elapsed=$(echo "$(now) - $start" | bc)
    pid=
    printf '%s try %d: ended %.3f s after the request (%ss into loading), status %s\n' \
      "$request" "$try" "$elapsed" "$delay" "$code"
    if [ "$code" != "$expected" ]; then echo "  expected status $expected"; failed=1; fi
    if [ "$(echo "$elapsed > $limit" | bc)" = 1 ]; then echo "  longer than $limit s"; failed=1; fi
  done
done
exit $failed
