#!/usr/bin/env bash
# The Windows show imports exactly the system DLLs that README.md names in
# its "links only system libraries (...)" sentence: every import must be on
# that list (anything else would have to ship with the show) and every name
# on the list must be imported (so the README stays true).
# Usage: windows_imports.sh <luminal.exe> <README.md>
set -eu
exe=$1
readme=$2
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }
listed=$(tr '\n' ' ' <"$readme" | grep -oE 'links only system libraries \([^)]*\)' | sed -E 's/.*\((.*)\)/\1/' |
  tr -d ' ' | tr ',' '\n' | tr 'A-Z' 'a-z' | sed 's/$/.dll/' | sort -u)
[ -n "$listed" ] || { echo "README.md names no system libraries (\"links only system libraries (...)\")"; exit 1; }
imported=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
status=0
for dll in $imported; do
  echo "imports $dll"
  grep -qx "$dll" <<<"$listed" || { echo "imported but not in README.md: $dll"; status=1; }
done
for dll in $listed; do
  grep -qx "$dll" <<<"$imported" || { echo "in README.md but not imported: $dll"; status=1; }
done
file "$exe" | grep -q 'PE32 executable.*Intel 80386' || { echo "not a 32-bit Windows executable"; status=1; }
exit $status
