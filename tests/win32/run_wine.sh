#!/usr/bin/env bash
# Runs a Windows console program of the cross build under Wine with a
# private prefix, no display and Wine's own messages off; passes on the
# program's output and exit code. Fails (never skips) when Wine is missing.
#   run_wine.sh <prefix folder> <program.exe> [arguments...]
set -u
prefix=$(realpath -m "$1")  # Wine wants an absolute path
shift
command -v wine >/dev/null || { echo "run_wine.sh: wine is not installed (scripts/setup.sh installs it)"; exit 1; }
[ -f "$1" ] || { echo "run_wine.sh: $1 not built (the cross build, LUMINAL_WIN32)"; exit 1; }
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || { echo "run_wine.sh: wineboot failed in $prefix"; exit 1; }
fi
wine "$@"
status=$?
# Leave no server behind: one started here has a desktop without a display,
# and the tests that open windows in this prefix would inherit it.
wineserver -k 2>/dev/null
exit $status
