#!/bin/sh
# Runs a command with ALSA's "default" PCM routed to a private PulseAudio
# server whose only sink is a null sink (it consumes samples in real time and
# plays nothing). The server lives in a temporary folder and is stopped, by
# its own process id, when the command ends. Exit code: the command's.
#
#   run_with_null_sink.sh COMMAND [ARGS...]
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/null_sink.XXXXXX") || exit 1
export XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir" HOME="$dir"
export PULSE_SERVER="unix:$dir/native"
cat > "$dir/alsa.conf" <<CONF
</usr/share/alsa/alsa.conf>
pcm.!default { type pulse server "unix:$dir/native" }
ctl.!default { type pulse server "unix:$dir/native" }
CONF
export ALSA_CONFIG_PATH="$dir/alsa.conf"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --system=false --high-priority=yes --realtime=yes \
  -L "module-null-sink sink_name=bench rate=44100" \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
  -L "module-always-sink" >"$dir/server.log" 2>&1 &
server=$!
ready=no
for i in $(seq 1 100); do
  if [ -S "$dir/native" ] && pactl info >/dev/null 2>&1; then ready=yes; break; fi
  sleep 0.05
done
if [ "$ready" != yes ]; then
  echo "run_with_null_sink: the PulseAudio server did not start:" >&2
  cat "$dir/server.log" >&2
  kill "$server" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
# All the server's threads with real-time scheduling where that is allowed
# (as root; a desktop's server gets it from rtkit for its sink threads), so
# that under CPU load the device itself keeps time and the figures are the
# clock's own.
chrt -a -r -p 10 "$server" >/dev/null 2>&1 || true
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
