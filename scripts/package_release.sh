#!/usr/bin/env bash
# Packs a built tree into the party release: <out>/luminal-<version>.zip with
# the Windows show, its info file, a screenshot and the Linux tarball. The
# archives are reproducible: every entry has the same time (the commit's),
# the same owner and mode rules, and the entries are in name order, so the
# same inputs give the same bytes. scripts/release.sh builds and calls this;
# the release test calls it on the test build.
#   package_release.sh --build DIR --screenshot PNG --out DIR [--epoch SECONDS] [--commit ID]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
me=package_release.sh
usage() { sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; }

build= screenshot= out= epoch= commit=
while [ $# -gt 0 ]; do
  case $1 in
    --build|--screenshot|--out|--epoch|--commit)
      [ $# -ge 2 ] || { echo "$me: $1 needs a value" >&2; exit 2; }
      declare "${1#--}=$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "$me: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$build" ] && [ -n "$screenshot" ] && [ -n "$out" ] || { echo "$me: needs --build, --screenshot and --out" >&2; exit 2; }
version=$(tr -d '[:space:]' < "$root/VERSION")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "$me: VERSION holds '$version', not a version like 1.2.3" >&2; exit 1; }
epoch=${epoch:-$(git -C "$root" log -1 --format=%ct HEAD)}
commit=${commit:-$(git -C "$root" rev-parse --short=12 HEAD)}
[[ $epoch =~ ^[0-9]+$ ]] || { echo "$me: --epoch must be seconds since 1970" >&2; exit 2; }

need() { [ -f "$1" ] || { echo "$me: $1 is missing (build first)" >&2; exit 1; }; }
bin=$build/bin hosttools=$build/hosttools
for f in "$build/win32/bin/luminal.exe" "$bin/luminal" "$bin/luminal-studio" "$bin/music.ogg" "$bin/meshes.dat" \
         "$hosttools/frame_renderer" "$hosttools/video_export" "$hosttools/show_metrics" "$screenshot"; do need "$f"; done
# The screenshot must be a 1280x720 PNG (its IHDR: width and height at bytes 16-23).
size=$(od -An -tu1 -j16 -N8 "$screenshot" | tr -s ' ' | sed 's/^ //')
[ "$(head -c8 "$screenshot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] && [ "$size" = "0 0 5 0 0 0 2 208" ] ||
  { echo "$me: $screenshot is not a 1280x720 PNG" >&2; exit 1; }
for tool in zip tar gzip strip objdump dpkg; do
  command -v $tool >/dev/null || { echo "$me: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=luminal-$version
linux=$name-linux-x86_64
fill() {  # fill <template> <file>: the release's values put into a text template
  sed -e "s/@VERSION@/$version/g" -e "s/@COMMIT@/$commit/g" -e "s|@PACKAGES@|$packages|g" "$1" > "$2"
}

# The Linux tarball: the show, the studio, the tools, the content and the
# studio's sources of it.
mkdir -p "$stage/$linux"
cp "$bin/luminal" "$bin/luminal-studio" "$hosttools/frame_renderer" "$hosttools/video_export" \
   "$hosttools/show_metrics" "$stage/$linux/"
strip --strip-unneeded "$stage/$linux"/*
cp "$bin/music.ogg" "$bin/meshes.dat" "$stage/$linux/"
mkdir -p "$stage/$linux/data"
cp -r "$root/data/shaders" "$root/data/project" "$root/data/images" "$root/data/mesh" "$stage/$linux/data/"
# The Debian packages behind the libraries the programs load directly.
packages=$(for program in "$stage/$linux"/luminal*  "$stage/$linux"/frame_renderer "$stage/$linux"/video_export \
                          "$stage/$linux"/show_metrics; do
             objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'
           done | sort -u | while read -r lib; do
             path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
             [ -n "$path" ] || { echo "$me: $lib is not installed here" >&2; exit 1; }
             dpkg -S "$path" 2>/dev/null || dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "/usr$path"
           done | cut -d: -f1 | sort -u | tr '\n' ' ' | sed 's/ $//')
[ -n "$packages" ] || { echo "$me: could not name the packages of the programs' libraries" >&2; exit 1; }
fill "$root/data/release/linux-readme.txt" "$stage/$linux/README.txt"

# Reproducible entries: one time, one owner, modes from the kind of file.
normalise() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  for f in "$1"/luminal "$1"/luminal-studio "$1"/frame_renderer "$1"/video_export "$1"/show_metrics "$1"/luminal.exe; do
    [ -f "$f" ] && chmod 755 "$f"
  done
  find "$1" -exec touch -h -d "@$epoch" {} +
}
normalise "$stage/$linux"
mkdir -p "$stage/$name"
tar -C "$stage" --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu -cf - "$linux" |
  gzip -n -9 > "$stage/$name/$linux.tar.gz"

# The zip: what a compo organiser unpacks and starts.
cp "$build/win32/bin/luminal.exe" "$bin/music.ogg" "$bin/meshes.dat" "$stage/$name/"
cp "$screenshot" "$stage/$name/luminal-screenshot.png"
fill "$root/data/release/info.txt" "$stage/$name/luminal.txt"
normalise "$stage/$name"
mkdir -p "$out"
rm -f "$out/$name.zip.part"
(cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -9 -q "$out/$name.zip.part" -@)
mv "$out/$name.zip.part" "$out/$name.zip"
echo "$out/$name.zip"
