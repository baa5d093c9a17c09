#!/usr/bin/env bash
# The Windows show may import only system DLLs: the ones the engine uses
# (kernel32, user32, gdi32, opengl32, glu32, winmm) and msvcrt, which the
# MinGW runtime links against. Anything else would have to ship with it.
# Usage: windows_imports.sh <luminal.exe>
set -eu
exe=$1
[ -f "$exe" ] || { echo "missing $exe"; exit 1; }
allowed="kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll winmm.dll msvcrt.dll"
status=0
for dll in $(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}'); do
  echo "imports $dll"
  case " $allowed " in *" $dll "*) ;; *) echo "not a system library: $dll"; status=1 ;; esac
done
file "$exe" | grep -q 'PE32 executable.*Intel 80386' || { echo "not a 32-bit Windows executable"; status=1; }
exit $status
