#!/usr/bin/env bash
# The Windows show's failure message box carries the show's own name as its
# caption: luminal.exe runs under Wine on a private virtual X display, in a
# folder whose music.ogg is a folder (it cannot be played), and a window
# captioned exactly "LUMINAL" must appear. Fails (never skips) when Wine,
# Xvfb or xdotool is missing. Stops only what it started: the show by its
# process id, the private prefix's Wine server, the X server by its id.
#   caption_under_wine.sh <prefix folder> <luminal.exe>
set -u
prefix=$(realpath -m "$1")
exe=$(realpath "$2")
for tool in wine wineserver Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "caption_under_wine.sh: $tool is not installed"; exit 1; }
done
work=$(mktemp -d)
display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
show=
cleanup() {
  [ -n "$show" ] && kill "$show" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LIBGL_ALWAYS_SOFTWARE=1
# A Wine server left running by a test without a display (run_wine.sh) keeps
# a desktop that cannot open windows, and every program started while it
# lives fails with "cannot open the window": start from no server at all.
wineserver -k 2>/dev/null; wineserver -w
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || { echo "caption_under_wine.sh: wineboot failed in $prefix"; exit 1; }
fi
cp "$exe" "$work/luminal.exe"
mkdir "$work/music.ogg"
cd "$work"
wine ./luminal.exe >"$work/wine.out" 2>"$work/wine.err" &
show=$!
box=$(timeout 120 xdotool search --sync --name '^LUMINAL$' 2>/dev/null | head -1)
if [ -z "$box" ]; then
  echo "no window captioned LUMINAL appeared; windows:"
  xdotool search --name '.' getwindowname %@ 2>/dev/null | sort -u | head
  grep -v '^ALSA' "$work/wine.err" | head -5
  exit 1
fi
echo "the message box is captioned \"$(xdotool getwindowname "$box")\""
