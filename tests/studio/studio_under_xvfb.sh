#!/usr/bin/env bash
# Runs luminal-studio on a virtual X display on a copy of data/, driven by
# key presses: seek to the next scene, play, loop, pause (the beat holds),
# the overlay, an edited shader that is rebuilt, a badge over the picture in
# a PNG of the window, a key of the field of view dragged and a value typed
# into it, undo and redo (the source's line checked each time), a camera key
# set from the free camera, a broken scene shader that starts no capture,
# then Escape during a capture; started again, its window closed during a
# capture (WM_DELETE_WINDOW, as a window manager sends it) must end it
# before the capture is done; expects exit code 0. The studio prints a line
# after every frame (--print-frames): the script waits for frames, not for
# guessed times, so it runs as fast as the frames allow.
# Usage: studio_under_xvfb.sh <luminal-studio> <repository data dir> <cache dir> <WxH> [screenshot.png]
set -u
studio=$1 data=$2 cache=$3 size=$4 shot=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb/xdotool missing"; exit 1; }
/usr/bin/python3 -c "import Xlib" 2>/dev/null || { echo "python3-xlib missing"; exit 1; }
work=$(mktemp -d)
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/data"
cp -r "$data/shaders" "$data/project" "$work/data/"
log=$work/studio.log

start_studio() {
  DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=${LP_NUM_THREADS:-4} \
    "$studio" --data "$work/data" --size "$size" --cache "$cache" --out "$work" --print-frames >"$log" 2>&1 &
  pid=$!
}
start_studio
# Ends the studio; a process that does not end on TERM within 5 s is killed.
end_studio() {
  kill $pid 2>/dev/null
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || return; sleep 0.1; done
  kill -9 $pid 2>/dev/null
}
fail() { echo "FAIL: $*"; echo "--- studio output:"; cat "$log"; end_studio; exit 1; }
# Waits up to $2 seconds for a line matching $1 in the studio's output.
await() {
  for _ in $(seq $(($2 * 20))); do grep -q "$1" "$log" && return 0; kill -0 $pid 2>/dev/null || return 1; sleep 0.05; done
  return 1
}
# Waits up to $2 seconds for the $1-th line matching $3.
await_count() {
  for _ in $(seq $(($2 * 20))); do
    [ "$(grep -c "$3" "$log")" -ge "$1" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
frames() { grep -c '^luminal-studio: frame ' "$log"; }
# Waits until $1 more frames are drawn (the studio handles the events that
# came before a frame, and the panels act on them over the next one or
# two), up to 120 s (a frame can take seconds on a loaded llvmpipe).
await_frames() {
  await_count $(($(frames) + $1)) 120 '^luminal-studio: frame ' || fail "no frame drawn in 120 s"
}
await "first picture" 900 || fail "no first picture"
window=$(DISPLAY=$display timeout 30 xdotool search --onlyvisible --name "luminal-studio" | head -1)
[ -n "$window" ] || fail "no window"
DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
# One key at a time: X reports a release and a press of one key within
# 2 ms as a repeat, which SDL folds into the first press.
press() {
  for k in "$@"; do DISPLAY=$display xdotool key "$k"; sleep 0.05; done
}
beats() { grep -o '^# beat [0-9.]*' "$log" | awk '{print $3}'; }
# Waits up to 120 s for the $1-th camera line (a frame takes a while on llvmpipe).
await_beats() { await_count "$1" 120 '^# beat [0-9.]*'; }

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
  await_frames 1
done
[ -n "$moved" ] || fail "playing did not move on (beat $last)"
n=$(beats | wc -l)
press space c                      # pause, then where it held
await_beats $((n + 1)) || fail "no camera line after the pause"
await_frames 2                     # paused frames render on
press c
await_beats $((n + 2)) || fail "no second camera line after the pause"
b2=$(beats | sed -n "$((n + 1))p") b3=$(beats | sed -n "$((n + 2))p")
[ "$b2" = "$b3" ] || fail "pause did not hold the beat ($b2, then $b3)"
press l space; await_frames 2; press space l l l   # a 4-beat loop played, then cleared
press F1
await_frames 2                     # the overlay's GPU times from the second frame on
echo '#define STUDIO_EDIT 1' >>"$work/data/shaders/final_composite.frag.glsl"
await "final_composite.frag.glsl rebuilt" 120 || fail "the edited shader was not rebuilt"
await_frames 3
if [ -n "$shot" ]; then
  mkdir -p "$(dirname "$shot")"
  DISPLAY=$display import -window root "$shot" 2>/dev/null || DISPLAY=$display xwd -root -silent >"$shot.xwd"
fi
grep -qi "error" "$log" && fail "an error was reported"

# A badge says what the picture is: diagnostic view 3, seen in a PNG of the
# whole window (Shift+P).
press 3 shift+p                    # the frame that shows view 3 is written
await "studio_window_.*\.png" 120 || fail "no PNG of the window"
png=$(grep -o '/[^ ]*studio_window_[0-9.]*\.png' "$log" | tail -1)
badge=$(python3 "$here/png_pixels.py" "$png" 0 30 720 200 230 140 20)
[ "$badge" -gt 300 ] || fail "no badge in $png ($badge pixels of its colour)"
[ -n "$shot" ] && cp "$png" "$(dirname "$shot")/studio_badge.png"
press 0

# Editing with the mouse and the keyboard, on the field of view of
# reveal.low (beats 21 to 25): the inspector filtered by name, its row
# clicked, the curve's second key dragged, a value typed into it, undo and
# redo; the source's line checked after each.
reveal=$work/data/project/22_reveal.txt
fovline() { grep -m1 '^  camera.fov  ' "$reveal"; }
head=$(fovline | sed 's/@4 .*//')   # up to the second key: "  camera.fov  @0 <value>  "
[ -n "$head" ] && fovline | grep -q '@4 ' || fail "unexpected source: $(fovline)"
press Home Next Right             # beat 22
width=$(DISPLAY=$display xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, g, "x"); print g[1] }')
right=$(awk -v w="$width" 'BEGIN { r = 0.34 * w; if (r < 540) r = 540; if (r > w / 2) r = w / 2; print int(w - r) }')
# The panels see the pointer a frame after it arrives; the click acts on
# the frames after that, and the field takes the keyboard a frame later.
click_at() {
  DISPLAY=$display xdotool mousemove --window "$window" "$1" "$2"; await_frames 2
  DISPLAY=$display xdotool click 1; await_frames 3
}
click_at $((right + 140)) 66
DISPLAY=$display xdotool type --delay 60 "camera.fov"
await_frames 2
layouts=$(grep -c "curve, key 1 at" "$log")
click_at $((right + 40)) 105
for _ in $(seq 600); do [ "$(grep -c "curve, key 1 at" "$log")" -gt "$layouts" ] && break; sleep 0.1; done
read -r kx ky < <(grep "curve, key 1 at" "$log" | tail -1 | sed 's/.*key 2 at \([0-9]*\) \([0-9]*\).*/\1 \2/')
[ -n "$kx" ] || fail "no curve for camera.fov"
DISPLAY=$display xdotool mousemove --window "$window" "$kx" "$ky"; await_frames 2
DISPLAY=$display xdotool mousedown 1; await_frames 2
DISPLAY=$display xdotool mousemove --window "$window" $((kx - 40)) $((ky - 10)); await_frames 2
DISPLAY=$display xdotool mousemove --window "$window" $((kx - 80)) $((ky - 20)); await_frames 2
DISPLAY=$display xdotool mouseup 1
await "moved key 2 of camera.fov in reveal.low" 60 || fail "the dragged key was not moved"
dragged=$(fovline)
case "$dragged" in "$head"@3.*) ;; *) fail "the drag wrote: $dragged" ;; esac
await "key value field at" 60 || fail "no key panel"
read -r vx vy < <(grep "key value field at" "$log" | tail -1 | awk '{print $(NF-1), $NF}')
click_at "$vx" "$vy"
DISPLAY=$display xdotool key ctrl+a; await_frames 1
DISPLAY=$display xdotool type --delay 60 "37.25"; await_frames 1
DISPLAY=$display xdotool key Return
await "set key 2 of camera.fov in reveal.low to 37.25" 60 || fail "the typed value was not set"
typed=$(fovline)
[ "$typed" = "${dragged% *} 37.25" ] || fail "the typed value wrote: $typed"
await_frames 2                     # the field has let the keyboard go
press ctrl+z
await "undid: set key 2 of camera.fov" 60 || fail "no undo"
[ "$(fovline)" = "$dragged" ] || fail "undo wrote: $(fovline)"
press ctrl+shift+z
await "redid: set key 2 of camera.fov" 60 || fail "no redo"
[ "$(fovline)" = "$typed" ] || fail "redo wrote: $(fovline)"
# The free camera, moved, then set as camera keys at beat 22 (@1 in
# reveal.low): the four camera tracks get a key there, nothing else changes.
cp "$reveal" "$work/reveal.before"
press f w w k
await "camera key at beat 22.000 in reveal.low" 60 || fail "no camera key"
changed=$(diff "$work/reveal.before" "$reveal" | grep -c '^>')
[ "$changed" = 4 ] || fail "the camera key changed $changed lines"
for p in position direction up fov; do grep "^  camera\.$p " "$reveal" | grep -q '@1 ' || fail "camera.$p has no key @1"; done
press f

# A scene shader saved broken: the running program stays and no capture of
# the environment maps starts; the good save after it captures nothing
# either (the texts are what runs).
captures=$(grep -c "capturing the environment maps" "$log")
hall=$work/data/shaders/scene_hall.glsl
cp "$hall" "$work/scene_hall.glsl.good"
printf 'this is not glsl;\n' >>"$hall"
# (stale maps are captured from the second frame after the change on)
await "scene_hall.glsl:[0-9]*:" 120 || fail "the broken scene shader was not reported"
await_frames 4
[ "$(grep -c "capturing the environment maps" "$log")" = "$captures" ] || fail "a failed scene save started a capture"
cp "$work/scene_hall.glsl.good" "$hall"
await "scene_hall.glsl rebuilt" 120 || fail "the repaired scene shader was not rebuilt"
await_frames 4
[ "$(grep -c "capturing the environment maps" "$log")" = "$captures" ] || fail "the repaired save started a capture"
# Escape in the middle of a capture step ends the studio between two of its
# passes, not at the step's end (seconds on llvmpipe): sent during the
# first scene capture, the step after the clearing.
press e
await_count $((captures + 1)) 60 "capturing the environment maps over the next frames" || fail "E started no capture"
await_frames 1
sleep 0.5
DISPLAY=$display xdotool key Escape
# (the limits leave room for a loaded test machine; a capture takes far longer)
for _ in $(seq 150); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running 15 s after Escape during a capture"
wait $pid
code=$?
echo "studio ended with code $code after Escape"
[ $code -eq 0 ] || fail "code $code after Escape"

# Closing the window (the window manager's WM_DELETE_WINDOW) in the middle
# of a capture ends the studio before the capture is done (0.24 s measured
# on a quiet machine), whichever step runs.
mv "$log" "$work/studio_escape.log"
start_studio
await "first picture" 900 || fail "no first picture after the restart"
window=$(DISPLAY=$display timeout 30 xdotool search --onlyvisible --name "luminal-studio" | head -1)
[ -n "$window" ] || fail "no window after the restart"
DISPLAY=$display xdotool windowfocus --sync "$window" 2>/dev/null
# A restart whose maps are not in the cache restores them from the stepped
# captures' entries or captures them over its first frames: a running
# capture takes the close, otherwise E starts one. (E pressed during the
# start-up capture is another case, not this one.)
if grep -q "captured after the first picture" "$log"; then
  for _ in $(seq 1200); do
    grep -q "capturing the environment maps over the next frames\|environment maps from the cache" "$log" && break
    sleep 0.05
  done
fi
captures=$(grep -c "capturing the environment maps" "$log")
ended_before=$(grep -c "environment maps captured" "$log")
if [ "$captures" = 0 ] || [ "$ended_before" != 0 ]; then
  press e
  await_count $((captures + 1)) 60 "capturing the environment maps over the next frames" ||
    fail "E started no capture after the restart"
fi
await_frames 1
sleep 0.5
closed=$(date +%s.%N)
DISPLAY=$display /usr/bin/python3 "$here/close_window.py" "$window" || fail "the close request could not be sent"
for _ in $(seq 500); do kill -0 $pid 2>/dev/null || break; sleep 0.02; done
ended=$(date +%s.%N)
kill -0 $pid 2>/dev/null && fail "still running 10 s after the window was closed during a capture"
wait $pid
code=$?
[ "$(grep -c "environment maps captured" "$log")" = "$ended_before" ] || fail "the capture had ended before the window was closed"
awk -v c=$code -v a="$closed" -v b="$ended" \
  'BEGIN { printf "studio ended with code %d %.2f s after its window was closed during a capture\n", c, b - a }'
exit $code
