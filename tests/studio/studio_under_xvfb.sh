#!/usr/bin/env bash
# Runs luminal-studio on a virtual X display on a copy of data/, driven by
# key presses: seek to the next scene, play, loop, pause (the beat holds),
# the overlay, an edited shader that is rebuilt, a badge over the picture in
# a PNG of the window, a broken scene shader that starts no capture, then
# Escape; expects exit code 0.
# Usage: studio_under_xvfb.sh <luminal-studio> <repository data dir> <cache dir> [screenshot.png]
set -u
studio=$1 data=$2 cache=$3 shot=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 1; }
work=$(mktemp -d)
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/data"
cp -r "$data/shaders" "$data/project" "$work/data/"
log=$work/studio.log

DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=${LP_NUM_THREADS:-4} \
  "$studio" --data "$work/data" --size 640x360 --cache "$cache" --out "$work" >"$log" 2>&1 &
pid=$!
# Ends the studio; a process that does not end on TERM within 5 s is killed.
end_studio() {
  kill $pid 2>/dev/null
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || return; sleep 0.1; done
  kill -9 $pid 2>/dev/null
}
fail() { echo "FAIL: $*"; echo "--- studio output:"; cat "$log"; end_studio; exit 1; }
# Waits up to $2 seconds for a line matching $1 in the studio's output.
await() {
  for _ in $(seq $(($2 * 10))); do grep -q "$1" "$log" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.1; done
  return 1
}
await "first picture" 900 || fail "no first picture"
window=$(DISPLAY=$display timeout 30 xdotool search --onlyvisible --name "luminal-studio" | head -1)
[ -n "$window" ] || fail "no window"
DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
# One key at a time: X reports a quick release and press of one key as a
# repeat, which SDL folds into the first press.
press() {
  for k in "$@"; do DISPLAY=$display xdotool key "$k"; sleep 0.5; done
}
beats() { grep -o '^# beat [0-9.]*' "$log" | awk '{print $3}'; }
# Waits up to 120 s for the $1-th camera line (a frame takes a while on llvmpipe).
await_beats() {
  for _ in $(seq 1200); do [ "$(beats | wc -l)" -ge "$1" ] && return 0; sleep 0.1; done
  return 1
}

press Next c                       # next scene start
await "^# beat 21.000" 120 || fail "Page Down did not seek to beat 21"
# Play until a camera line shows the beat moving on (a frame can take
# seconds on a loaded llvmpipe, so keys are asked for again, not timed).
press space
moved=
for _ in $(seq 60); do
  n=$(beats | wc -l)
  press c
  await_beats $((n + 1)) || fail "no camera line while playing"
  last=$(beats | tail -1)
  if awk -v a="$last" 'BEGIN { exit !(a > 21.5) }'; then moved=1; break; fi
  sleep 1
done
[ -n "$moved" ] || fail "playing did not move on (beat $last)"
n=$(beats | wc -l)
press space c                      # pause, then where it held
await_beats $((n + 1)) || fail "no camera line after the pause"
sleep 1.5
press c
await_beats $((n + 2)) || fail "no second camera line after the pause"
b2=$(beats | sed -n "$((n + 1))p") b3=$(beats | sed -n "$((n + 2))p")
[ "$b2" = "$b3" ] || fail "pause did not hold the beat ($b2, then $b3)"
press l space; sleep 2; press space l l l   # a 4-beat loop played, then cleared
press F1
sleep 3
echo '#define STUDIO_EDIT 1' >>"$work/data/shaders/final_composite.frag.glsl"
await "final_composite.frag.glsl rebuilt" 120 || fail "the edited shader was not rebuilt"
sleep 2
if [ -n "$shot" ]; then
  mkdir -p "$(dirname "$shot")"
  DISPLAY=$display import -window root "$shot" 2>/dev/null || DISPLAY=$display xwd -root -silent >"$shot.xwd"
fi
grep -qi "error" "$log" && fail "an error was reported"

# A badge says what the picture is: diagnostic view 3, seen in a PNG of the
# whole window (Shift+P).
press 3
sleep 1
press shift+p
await "studio_window_.*\.png" 120 || fail "no PNG of the window"
png=$(grep -o '/[^ ]*studio_window_[0-9.]*\.png' "$log" | tail -1)
badge=$(python3 "$here/png_pixels.py" "$png" 0 30 720 200 230 140 20)
[ "$badge" -gt 300 ] || fail "no badge in $png ($badge pixels of its colour)"
[ -n "$shot" ] && cp "$png" "$(dirname "$shot")/studio_badge.png"
press 0

# A scene shader saved broken: the running program stays and no capture of
# the environment maps starts; the good save after it captures nothing
# either (the texts are what runs).
captures=$(grep -c "capturing the environment maps" "$log")
hall=$work/data/shaders/scene_hall.glsl
cp "$hall" "$work/scene_hall.glsl.good"
printf 'this is not glsl;\n' >>"$hall"
await "scene_hall.glsl:[0-9]*:" 120 || fail "the broken scene shader was not reported"
sleep 4
[ "$(grep -c "capturing the environment maps" "$log")" = "$captures" ] || fail "a failed scene save started a capture"
cp "$work/scene_hall.glsl.good" "$hall"
await "scene_hall.glsl rebuilt" 120 || fail "the repaired scene shader was not rebuilt"
sleep 4
[ "$(grep -c "capturing the environment maps" "$log")" = "$captures" ] || fail "the repaired save started a capture"
press Escape
for _ in $(seq 300); do
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    code=$?
    echo "studio ended with code $code after Escape"
    [ $code -eq 0 ] || cat "$log"
    exit $code
  fi
  sleep 0.1
done
fail "still running 30 s after Escape"
