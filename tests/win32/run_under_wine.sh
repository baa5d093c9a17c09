#!/usr/bin/env bash
# Runs the 32-bit Windows show under Wine on a private virtual X display and
# reports what it did: whether its window appeared, screenshots while it
# loads and plays, and its exit code after Escape (or after it ended by
# itself). A one-off check by hand, not part of ctest: it needs wine, wine32,
# libgl1-mesa-dri:i386, Xvfb, xdotool and imagemagick, and on llvmpipe the
# show loads for several minutes.
#
# Usage: run_under_wine.sh <folder with luminal.exe, music.ogg, meshes.dat>
#                          [escape after N seconds (default: let it end)]
# Environment:
#   OUT=<folder>           screenshots and logs (default /tmp/luminal-wine)
#   SHOT_EVERY=<seconds>   screenshot interval (default 10)
#   WITH_SOUND=1           play through a PulseAudio null sink, so that the
#                          wave-out device exists and demo time advances
#                          (without it Wine finds no sound card and the show
#                          stays at beat 0, which is black)
#   GL_VERSION_OVERRIDE=x  e.g. 4.2COMPAT: Mesa reports that version, to see
#                          the "needs an OpenGL 4.3 compatibility context" box
#   WINEDEBUG=...          passed on (default -all; +wgl shows the context)
set -u
dir=$(cd "${1:?usage: run_under_wine.sh <folder with luminal.exe> [escape-after-seconds]}" && pwd)
escape_after=${2:-}
out=${OUT:-/tmp/luminal-wine}
every=${SHOT_EVERY:-10}
mkdir -p "$out"
for tool in wine Xvfb xdotool import; do
  command -v $tool >/dev/null || { echo "missing: $tool"; exit 2; }
done

display=":$((100 + RANDOM % 800))"
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
pulse=
cleanup() {
  kill $xvfb 2>/dev/null
  [ -n "$pulse" ] && kill "$pulse" 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

export DISPLAY=$display
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine-luminal32} WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko prompts
export WINEDEBUG=${WINEDEBUG:--all}
export LIBGL_ALWAYS_SOFTWARE=1
[ -n "${GL_VERSION_OVERRIDE:-}" ] && export MESA_GL_VERSION_OVERRIDE=$GL_VERSION_OVERRIDE
[ -d "$WINEPREFIX" ] || wineboot -i >"$out/wineboot.log" 2>&1

if [ -n "${WITH_SOUND:-}" ]; then
  runtime=$(mktemp -d)
  XDG_RUNTIME_DIR=$runtime pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    -L "module-null-sink sink_name=null" -L "module-native-protocol-unix socket=$runtime/native" \
    >"$out/pulse.log" 2>&1 &
  pulse=$!
  export PULSE_SERVER=unix:$runtime/native
  sleep 1
fi

cd "$dir"
start=$(date +%s)
wine ./luminal.exe >"$out/wine.out" 2>"$out/wine.err" &
show=$!
window=$(timeout 60 xdotool search --sync --name "watched best in FULLQELT" | head -1)
echo "window: ${window:-none} after $(( $(date +%s) - start )) s"

escaped=
next_shot=$every
while kill -0 $show 2>/dev/null; do
  sleep 0.2
  elapsed=$(( $(date +%s) - start ))
  if [ "$elapsed" -ge "$next_shot" ]; then
    next_shot=$((elapsed + every))
    file=$(printf "%s/shot_%04ds.png" "$out" "$elapsed")
    import -window root "$file" 2>/dev/null &&
      echo "$(basename "$file"): mean $(convert "$file" -resize 1x1! -format '%[pixel:p{0,0}]' info:)"
  fi
  if [ -n "$escape_after" ] && [ -z "$escaped" ] && [ "$elapsed" -ge "$escape_after" ]; then
    # Without a window manager the keyboard goes to the window under the
    # pointer: keep the pointer over the show's window.
    xdotool mousemove 640 360 mousemove 641 361
    xdotool key Escape
    escaped=$(date +%s.%N)
    echo "Escape sent at $elapsed s"
  fi
done
wait $show
code=$?
end=$(date +%s.%N)
echo "exit code $code after $(echo "$end - $start" | bc | cut -d. -f1) s${escaped:+, $(echo "$end - $escaped" | bc) s after Escape}"
grep -v '^ALSA' "$out/wine.err" | grep -iE 'error|assert|fault' | head -5
exit $code
