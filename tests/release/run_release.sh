#!/usr/bin/env bash
# The release as a compo organiser and a viewer meet it: unpacks the archive
# into a fresh folder with spaces in its path, starts the show there (as a
# double click does: that folder is the working directory) on a virtual X
# display, waits until the loading bar has been seen and the show's own
# pictures follow, presses Escape and expects code 0. Started from another
# working directory, the show must end with code 1 and name the file it
# cannot find.
#   run_release.sh windows <zip> <wine prefix>
#   run_release.sh linux <zip>
set -u
kind=$1 zip=$2 prefix=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "run_release.sh: $*"; exit 1; }
for tool in Xvfb xdotool xwd unzip tar python3; do command -v $tool >/dev/null || fail "$tool is not installed"; done
[ -f "$zip" ] || fail "$zip does not exist"

work=$(mktemp -d)
xvfb=
cleanup() { [ -n "$show" ] && kill "$show" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
show=
trap cleanup EXIT
folder="$work/compo machine/party release"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder" || fail "cannot unpack $zip"
release=$(find "$folder" -mindepth 1 -maxdepth 1 -type d | head -1)
[ -n "$release" ] || fail "the archive holds no folder"

# A virtual display of the show's size, on a free display number.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"

case $kind in
  windows)
    command -v wine >/dev/null || fail "wine is not installed"
    export WINEPREFIX=$(realpath -m "$prefix") WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # A server left by a test without a display cannot open windows.
    wineserver -k 2>/dev/null; wineserver -w
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      DISPLAY= wineboot -i >/dev/null 2>&1 || fail "wineboot failed in $WINEPREFIX"
      wineserver -w  # the new prefix is written out before the show starts
    fi
    start() { wine "$1" ; }
    program="$release/luminal.exe"
    ;;
  linux)
    tarball=$(find "$release" -maxdepth 1 -name '*-linux-x86_64.tar.gz' | head -1)
    [ -n "$tarball" ] || fail "the archive holds no Linux tarball"
    copy="$work/a clean copy"
    mkdir -p "$copy"
    tar -xzf "$tarball" -C "$copy" || fail "cannot unpack $tarball"
    release=$(find "$copy" -mindepth 1 -maxdepth 1 -type d | head -1)
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    start() { "$1" ; }
    program="$release/luminal"
    ;;
  *) fail "the kind is windows or linux, not $kind" ;;
esac
[ -f "$program" ] || fail "the archive holds no $(basename "$program")"

# 1. From its own folder: the loading bar, then the show's pictures, then Escape.
cd "$release"
start "$program" > "$work/out" 2> "$work/err" &
show=$!
# One watching process for the whole wait: it shares the cores with the
# loading show, so a dump every half second costs it little.
read -r seen_loading pictures elapsed < <(python3 -S "$here/screen_state.py" --watch $show 900 3)
seen_loading=${seen_loading:-0} pictures=${pictures:-0} elapsed=${elapsed:-?}
kill -0 $show 2>/dev/null || { cat "$work/err"; fail "the show ended by itself after $elapsed s, before Escape"; }
[ $seen_loading = 1 ] || fail "no loading bar was seen in $elapsed s"
[ $pictures -ge 3 ] || fail "no pictures of the show followed the loading bar in $elapsed s"
echo "loaded and playing after $elapsed s"
for window in $(xdotool search --onlyvisible --name "FULLQELT" 2>/dev/null); do
  xdotool key --window "$window" Escape 2>/dev/null
done
for _ in $(seq 300); do kill -0 $show 2>/dev/null || break; sleep 0.1; done
kill -0 $show 2>/dev/null && fail "the show still runs 30 s after Escape"
wait $show
code=$?
show=
[ $code = 0 ] || { cat "$work/err"; fail "the show ended with code $code after Escape"; }
echo "ended with code 0 on Escape"

# 2. From another working directory: it names the file it cannot find.
cd "$work"
start "$program" > "$work/out" 2> "$work/err" &
show=$!
for _ in $(seq 600); do
  kill -0 $show 2>/dev/null || break
  grep -q "music.ogg" "$work/err" && for window in $(xdotool search --onlyvisible --class "luminal" 2>/dev/null); do
    xdotool key --window "$window" Return 2>/dev/null  # the message box
  done
  sleep 0.1
done
kill -0 $show 2>/dev/null && fail "started elsewhere, the show still runs after 60 s"
wait $show
code=$?
show=
message=$(grep -v '^ALSA lib' "$work/err" | grep "music.ogg" | head -1)
[ -n "$message" ] || { cat "$work/err"; fail "started elsewhere, the show did not name music.ogg"; }
[ $code = 1 ] || fail "started elsewhere, the show ended with code $code, not 1"
echo "started elsewhere: code 1, \"$message\""
