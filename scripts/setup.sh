#!/usr/bin/env bash
# Installs every Debian package that the build, the tools and the tests need
# (listed one per line in scripts/packages.txt; name:i386 for a 32-bit one). Packages already installed
# are skipped; without root it names the missing ones and fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# A process substitution's failure does not stop the script: check the list
# first, so that a missing or empty list is not taken for "all present".
if [ ! -r "$here/packages.txt" ]; then
  echo "setup: cannot read $here/packages.txt" >&2
  exit 1
fi
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
if [ ${#wanted[@]} -eq 0 ]; then
  echo "setup: $here/packages.txt lists no package" >&2
  exit 1
fi
missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#wanted[@]} packages present"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages (run as root to install): ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# 32-bit packages (Wine's, which runs the Windows-built tests) need the i386
# architecture.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
